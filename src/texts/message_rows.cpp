// The rows of the message table: each key is the Japanese wording of a message
// (and its Japanese text), beside its English text. A null English text means
// the key serves English too. "%lld" takes a long long in both languages.
#include "texts/message_rows.h"

#include <iterator>

namespace {

// clang-format off
const MessageRow kMessageRows[] = {
    // GameMain
    {"Main 初期化開始\n", "Main Initializing System\n"},
    {"ゲーム基本情報ファイル読み込み完了\n", "Game Data File Loaded\n"},
    {"24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動ができません。\r\n強制的に全画面で起動します。", "Window mode is unavailable\r\nin 24bit Color mode. \r\nSwitching to full-screen."},
    {"画面モード調整", "Adjusting Display Mode"},
    {"起動に失敗しました。\r\nすでにGame.exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを確認できない場合は、\r\n　Ctrl+Alt+Delの「タスクマネージャ」からGameプロセスを切ってください。", "Failed to start-up.\r\nGame.exe may already be running\r\nIf you cannot find it on your Taskbar\r\nHit Ctrl+Alt+Del to end process from Task Manager."},
    {"エラー", "Error"},
    {"起動中です、初期化処理を行っています", "Starting up, initializing system"},
    {"実行ファイルの場所に「 GuruGuruSMF4.dll 」が見つかりませんでした。\r\nMIDI再生なしで起動します。", "GuruGuruSMF4.dll was not found in the folder of the executable.\r\nStarting without MIDI playback."},
    {"初期化失敗", "Initialization failed"},
    {"タイトル処理開始\n", "Title processing started\n"},
    {"前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、以下のどちらかをお試しください。\r\n\r\n-「Config」を起動し「グラフィック表示モード」を「ソフトウェアモード」にする。\r\n\r\n- または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。", "A previous boot failure detected. \r\nIf startup fails after this, [after closing the game], please try either of the following.\r\n\r\n-Start Config and set Graphic Display Mode to Software Mode.\r\n\r\n- Or, open Game.ini and change the SoftModeFlagline to SoftModeFlag=1."},
    {"以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s", "The following game data folder could not be found, abort startup.\r\n\r\n %s"},
    {"以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでした。起動を中止します。\r\n\r\n %s", "The following game data could not be read or recognized as game data due to too old versions. Abort startup.\r\n\r\n %s"},
    {"以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s", "Failed to load the following game data. Abort startup.\r\n\r\n %s"},
    {"以下の暗号化データは、現在の Game.exe では\r\n動作させられない未知のバージョンのため読み込めません。\r\n起動を中断します。\r\n\r\n %s", "The following encrypted data cannot be loaded because of unknown versions that cannot be made to work with the current Game.exe.\r\nStartup has been aborted.\r\n\r\n %s"},
    {"以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n起動を中断します。\r\n\r\n %s", "The following encrypted data is too old format and The following encrypted data could not be read.\r\nStartup has been aborted.\r\n\r\n %s"},
    {"以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデータを読み込むことはできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s", "The following two types of encrypted data are different Data cannot be read unless the encryption versions are unified.\r\nStartup has been aborted.\r\n\r\n %s\r\n\r\n %s"},
    {"起動されたフォルダのパスが長すぎて起動できませんでした。\r\n起動を中断します。\r\n\r\n%s\r\n\r\n上のフォルダにゲームデータファイルを移動させて起動し直してみてください。", "The path of the folder from which the application was launched is too long to start.\r\nThe launch will be aborted.\r\n\r\n%s\r\n\r\nPlease move the game data to a higher-level folder and try launching the game again."},
    {"引数 %s に「..」や「:」の文字は使用できません。\r\n起動を中断します。\r\n\r\n[ %s ]", "The argument \"%s\" cannot contain the characters \"..\" or \":\".\r\nThe operation will be aborted.\r\n\r\n[ %s ]"},
    {"読み込みエラー", "Read Error"},
    // ReportNoGameData, reportNoDisplay
    {"ゲームが見つかりませんでした。起動を中止します。\r\n\r\n以下のフォルダには、どれもゲームの基本データ（%s、またはそれを収めた暗号化データ）がありません。\r\n\r\n%s\r\n\r\nゲームは、ゲームのフォルダ（Data フォルダのあるフォルダ）に置いた Game か、その Game へのリンクから起動します。", "No game was found, abort startup.\r\n\r\nNone of these folders holds a game's basic data (%s, or an encrypted archive that holds it):\r\n\r\n%s\r\n\r\nA game is started by the Game placed in the game's folder (the folder that holds its Data folder), or by a link to that Game."},
    {"画面が見つかりませんでした（DISPLAY も WAYLAND_DISPLAY もありません）。画面なしで動かすには SDL_VIDEODRIVER=dummy を指定してください。", "No display was found (neither DISPLAY nor WAYLAND_DISPLAY is set). To play without one, set SDL_VIDEODRIVER=dummy."},
    {"画面を開けませんでした（%s）。画面なしで動かすには SDL_VIDEODRIVER=dummy を指定してください。", "No display could be opened (%s). To play without one, set SDL_VIDEODRIVER=dummy."},
    // SetStartupCaption
    {"□ ", "|"},
    {"■ ", "/"},
    {"<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更", "<TITLE><TITLE_PLUS>   <SOFT>   F4:Change Display / F8:Change Info"},
    {"【ソフトウェアモード】", "[Software Mode]"},
    // WriteGameIni
    {"書き込みエラー", "Writing Error"},
    {"[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n", "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n"},
    {"Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。", "Cannot write to Game.ini \r\nCheck Access Permission settings."},
    // WriteTextFile
    {"%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。", "Unable to write to %s\r\nPlease check access permissions."},
    // SaveDebugLog
    {"デバッグウィンドウの内容をDebugLog.txtにセーブしました", "Saved the contents of the debug window to DebugLog.txt"},
    // CreateDebugFont
    {"Meiryo", "MS Gothic"},
    // ReplayRecord::PlaybackStep
    {"リプレイデータが終了しました", "Replay Completed"},
    {"乱数シードが違います 保存=%d 現在=%d", "Random Seed differs Saved=%d Current=%d"},
    // HandleHotkeys
    {"【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで全画面化です！）", "- Map File"},
    {"・マップファイル", "- Tile Setting"},
    {"・タイルセット設定", "- User Database"},
    {"・ユーザデータベース・システムデータベース", "- System Database"},
    {"・コモンイベント", "- Common Event"},
    {"以上のファイルを最新版に更新しています。", "The above files have been updated to the latest versions."},
    {"※可変データベースは更新されませんのでご注意下さい。", "* Please note that the variable database will not be updated."},
    {"スクリーンショット撮影中です、しばらくお待ち下さい", "Taking Screenshot. Please wait."},
    {"スクリーンショットを撮影しました", "Screenshot taken"},
    // KeyName
    {"左Shift", "Left Shift"},
    {"右Shift", "Right Shift"},
    {"左Ctrl", "Left Ctrl"},
    {"右Ctrl", "Right Ctrl"},
    {"←", nullptr},
    {"↑", nullptr},
    {"→", nullptr},
    {"↓", nullptr},
    {"左Alt", "Left Alt"},
    {"右Alt", "Right Alt"},
    {";", nullptr},
    {":", nullptr},
    {",", nullptr},
    // SetKeyConfig
    {"ERROR:キー設定(パッド)で範囲外(301～320外)の値を与えました", "ERROR: Set key(Pad) is outside the allowed range(301-320)"},
    {"ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました", "ERROR: Set key(Kb) is outside the allowed range(100-355)"},
    // KeyConfigName
    {"ボタン1", "Button 1"},
    {"ボタン2", "Button 2"},
    {"ボタン3", "Button 3"},
    {"ボタン4", "Button 4"},
    {"ボタン5", "Button 5"},
    {"ボタン6", "Button 6"},
    {"ボタン7", "Button 7"},
    {"ボタン8", "Button 8"},
    {"ボタン9", "Button 9"},
    {"ボタン10", "Button 10"},
    {"ボタン11", "Button 11"},
    {"ボタン12", "Button 12"},
    {"ボタン13", "Button 13"},
    {"ボタン14", "Button 14"},
    {"ボタン15", "Button 15"},
    {"ボタン16", "Button 16"},
    {"ボタン17", "Button 17"},
    {"ボタン18", "Button 18"},
    {"ボタン19", "Button 19"},
    {"ボタン20", "Button 20"},
    // ReportError
    {"ｺﾓﾝ%d/", "Common%d/"},
    {"%d行]", "%dline]"},
    // ShowPictureList
    {"■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセルで抜ける / Ctrl:特殊文字消去）", "*Picture [Up down key, Wheel: Switch pages / Cancel: Exit / Ctrl: Hide special characters]"},
    {"左上", "LU"},
    {"中心", "Center"},
    {"左下", "LB"},
    {"右上", "RU"},
    {"右下", "RB"},
    {"中央上", "CU"},
    {"中央下", "CB"},
    {"■ID: %d %s/ X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s", "*ID: %d %s/ X:%d Y:%d [%s] Size=X:%d Y:%d / %s%s"},
    {"文字列:", "String:"},
    {"ウィンドウ:", "Window:"},
    {"ファイル:", "File:"},
    {"■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s", "*ID: %d / LU[%d,%d] RU[%d,%d] LB[%d,%d] RB[%d,%d] / %s%s"},
    {"自由変形:", "Free Trans.:"},
    {"　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)", "  Opacity:%d / Angle:%d / Zoom X%d％ Y%d％ /Frame:rest %d (Delay:%d)"},
    {" コモン", " Common"},
    {"行 ", "index "},
    {"　最終[表示]Ev 【%s】 / 最終[移動]Ev 【%s】", "  Final [Show] Ev [%s] / Final [Move] Ev [%s]"},
    {"　最終[ｴﾌｪｸﾄ]Ev 【%s】", "  Final [Effect] Ev [%s]"},
    {"■■■■  %d / %d ■■■■", "****  %d / %d ****"},
    // ShowVariableList
    {"Ev%d CommonEv%d %d行", "Ev%d CommonEv%d index%d"},
    {"■通常変数-----", "* Normal Value-----"},
    {"■V%d-%.2i:%5d(%s)", "* V%d-%.2i:%5d(%s)"},
    {"■文字列変数---", "* String Value---"},
    {"●S%.2i:%s", "* S%.2i:%s"},
    {"■ｼｽﾃﾑ変数-----", "* Sys Value-----"},
    {"★Sys%.2i:%5d(%s)", "* Sys%.2i:%5d(%s)"},
    {"■ｼｽﾃﾑ文字列(読み取り専用)---", "* Sys String(Read only)---"},
    {"※SysS%.2i:%s", "* SysS%.2i:%s"},
    // UpdateStatusLine
    {"%s%s 　%s　 F4:画面変更 / F8:情報変更", "%s%s   %s   F4:Change Display / F8:Change Info"},
    {"%s%s 　%s　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]", "%s%s   %s   F4:Change Display / F8:Change Info / F9:Mouse Lock[%s]"},
    {"★", "*"},
    {"■", "@"},
    {"FPS[描画%d=%lld.%lldms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s", "FPS[Screen%d=%lld.%lldms<%s>/Inner%d]MouseX%d Y%d/Sprite%d [(%d.%dk)Ev time]=%s"},
    {"[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更", "[ScreenFPS%d/InnerFPS%d] [%s%s]   F8:Change Info"},
    {"[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更 / F9:カーソルロック[%s]", "[ScreenFPS%d/InnerFPS%d] [%s%s]   F8:Change Info / F9:Mouse Lock[%s]"},
    {"(F5で変更)", "(Change w/ F5)"},
    {"高スペック用/なめらか", "High Spec/Smooth"},
    {"中スペック用/ノーマル", "Med Spec/ Normal"},
    {"低スペック用/ガクガク", "Low Spec / Rough"},
    {"[デバッグデータ]　　[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]/ 現在マップ %d", "[Debug Data]    [Picture %d(Res%d)] Sprite num %d / [Sound num %d] / [Map %d]"},
    {"[読込ピクチャ]", "[Picture Load]"},
    {"[読込サウンド]", "[Sound Load]"},
    {"[読込スプライト]", "[Sprite Load]"},
    {"[実行中並列コモン]", "[Common Parallel Process]"},
    {"[実行中イベント]", "[Processing Event]"},
    {"<%s%s%s%s %d行>", "<%s%s%s%s %d Line>"},
    {" ｺﾓﾝ", "Common"},
    {"画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]", "If the screen stops, press F4: Original size or F11: Full screen to continue playing.[ %d s ]"},
    // ErrorLocationText
    {"処理地点:【", "Process mark:["},
    {"マップEv %d ", "MapEv %d "},
    {"コモンEv %d ", "CommonEv %d "},
    {"行 %d 】", "Line %d] "},
    // DataFileGuard
    {"ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。", "The file %s may be corrupted or missing. The file has been renamed."},
    // CheckPathLength
    {"【エラー】ファイルのパスが長すぎます！", "[Error] The file path is too long!"},
    // GameBasicData::Load
    {"基本情報データ %s の読み込みに失敗しました。\r\n\r\n以下のどちらかの理由が考えられます。\r\n\r\n・ファイルが存在しない。\r\n・実行ファイルのバージョンが古い。", "Failed to load the basic information data %s.\r\n\r\nOne of the following reasons is possible.\r\n\r\n- The file does not exist.\r\n- The version of the executable is old."},
    {"基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めませんでした。", "Basic info data Game.dat is either corrupted or this executable is too old to load."},
    {"編集されたゲームデータのバージョンよりGame.exeのバージョンの方が\r\n古いため、クラッシュする可能性があります。\r\nその場合は新しいGame.exeを使用してください。\r\n\r\nゲームデータのバージョン:%s\r\nGame.exeのバージョン:%s", "This Game.exe is older than the version the game data was edited with,\r\nso the game may crash.\r\nIf it does, please use a newer Game.exe.\r\n\r\nGame data version: %s\r\nGame.exe version: %s"},
    // GameBasicData::GameBasicData
    {"新規ゲーム名", "New Game Name"},
    // LoadCommonEvents
    {"コモンイベントデータの読み込みに失敗しました", "Failed to read Common event deta."},
    {"ゲーム基本設定とコモンイベントの編集時バージョンの整合性がとれませんでした。\r\nコモンイベントファイルが読み込めません、起動を中止します。\r\n\r\n「ゲーム基本設定」を開いて保存し直すことで解決できる可能性があります。", "The game basic settings and the version of the common event were not consistent when editing the common event.\r\nCommon Event file cannot be loaded, abort startup.\r\n\r\nIt may be possible to solve it by opening Game Basic Settings and resaving."},
    {"コモンイベントファイル \"%s\"が破損しています。", "Exception : \"%s\" is broken."},
    // CommonEvent::Read
    {"コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う可能性があります、最新ツールでロードしてください。", "Failed to read common event file. \r\nData version may be different. Download newest tools."},
    {"読み込み失敗", "Read Failure"},
    // LoadTileSets
    {"ファイル読み込みエラー", "File read error"},
    {"タイルセットデータの読み込みに失敗しました", "Failed to load tile set data."},
    // TileSet::Read
    {"タイルセットのロードに失敗しました、ファイル破損の可能性があります", "Failed to load tile set. The file may be corrupted."},
    // ConvertChipNumber
    {"変換しようとしたチップ番号 [%d]", "Chip Number changed [%d]"},
    {"チップ番号変換に失敗しました、開発者に連絡してください", "Unable to change chip number.Please contact developer."},
    // MapHeader::MapHeader
    {"なし", "No"},
    // MapData::Load
    {"マップファイル名が設定されていないマップに移動しようとしました。", "Attemtped to move to map without map file name."},
    {"マップファイル名が設定されていないマップに移動しようとしました。\r\n* TIPS:「セーブ」でなく「セーブデータへの書き込み」処理で【新規に】作成されたデータをロードした可能性があります。それはロードできません。", "Attemtped to move to map without map file name.\r\n*TIPS: Data newly created with the 'Save Data Writing' function cannot be loaded."},
    {"マップファイル %s がありません", "Map file name %s not present"},
    {"エラー：マップデータ %s が読み込めませんでした。以下の可能性が考えられます。\r\n- ファイルが破損している。\r\n- マップファイル形式ではない。\r\n- このEditor.exeが古くて読み込めない(最新のEditor.exeで読み込んでみてください)", "Error: Failed to load map data %s. The following possibilities are considered:\r\n- The file is corrupted.\r\n- The format is not a map file.\r\n- This version of Editor.exe is outdated (please try loading with the latest version of Editor.exe)."},
    {"マップ移動エラー", "Map move error"},
    // Database::LoadFiles
    {"データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください", "Failed to read database file. Shutting down.Check for file \n\r\n\r%s\r\n"},
    {"データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。", "Database file \n%s is corrupted ot an older version."},
    // Database::LoadFromSave
    {"セーブデータにDB情報が存在しません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません", "This save data does not contain any database information!\r\n *Database information will not be written to data newly created with the 'Write to Save Data'."},
    // Database::ImportCsv
    {"データファイル %s がありません", "Cannot find data file %s"},
    // ResetVariableDbEntry
    {"DB初期化:初期化しようとしたタイプ番号%dがありません", "DB Initialization: Cannot find initialized Type Number %d"},
    {"DB初期化:初期化しようとしたデータ番号 %d はマイナスです", "DB Initialization: Cannot initialized Data Number %d"},
    // InsertVariableDbEntries
    {"【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！", "[DB access error] Variant DB does not exist in this data!"},
    {"※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません", "*Note that Variable DB data is not created in the save created from nothing by Write to Save Data!"},
    // Database::SetDataCount
    {"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい", "Type %d cannot be located in this DB. Confirm this is the correct DB."},
    {"このDBにタイプ%dは存在しません。そもそもDB情報そのものが見つかりません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません", "Type %d does not exist in this database. In fact, there is no database information at all.\r\n *Database information will not be written to data newly created with the 'Write to Save Data'."},
    // Database::GetNumber
    {"【%s】エラー：存在しないタイプ番号 %d を読みに行っています", "[%s] ERROR: Non-existant Type Number  %d is being read."},
    {"ユーザDB", "User DB"},
    {"可変DB", "Variant DB"},
    {"システムDB", "System DB"},
    {"【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています", "[%s] ERROR: Type %d has no data number %d to read."},
    {"【%s】タイプ %d データ番号%d 項目%d(Max%d種)", "[%s] Type %d Data %d Field %d (Max %d)"},
    {"エラー：存在しない内容番号を読みに行っています", "ERROR: Reading non-existant detail number"},
    // Database::TypeName
    {"×NoData", "X NoData"},
    // Database::DataName
    {"×LoopError", "X LoopError"},
    // SetVariable
    {"整数をコモンセルフの文字列域に代入しようとしました", "assigned integer string to the common self region"},
    {"エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください", "Error: the following variables are unsecured, please increase the normal variable size by %d"},
    {"エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください", "Error: the following variable has no storage. Please increase the size of spare variables %d to %d."},
    {"格納先 %d", "Storage loc  %d"},
    {"可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました", "attempt was made to assign a string variable in the storage location of the available DB variable"},
    {"ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました", "attempt was made to assign a string variable in the storage location of the user DB variable"},
    {"システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました", "attempt was made to assign a string variable in the storage location of the system DB variable"},
    {"格納先 %d 代入値 %d  変数処理:エラー、代入できません", "Storage loc %d  Substitute  %d  Variable Process error, unable to replace"},
    {"# ValWatch=>  %d = %s", "# ValWatch=> %d=%s"},
    // SetVariableString
    {"格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません", "Storage loc ID is 1500000～1600000[旧Common event self desig, cannot store"},
    {"文字列をコモンセルフの整数域に代入しようとしました", "attempted to assign the integer range of common self strings"},
    {"可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました", "attempt was made to assign a string in place to store the variable DB"},
    {"ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました", "attempt was made to assign a string in place to store the variable user DB"},
    {"システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました", "attempt was made to assign a string in place to store the variable system DB"},
    {"格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました", "Storage loc %d Substitute [%s]  String operation： assigned a variable in place to store the string"},
    // GetVariable
    {"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません", "Destination ID is read [Common Event Self former variable] 1500000 to 1600000, it can not be loaded"},
    {"「変数」呼び出し時の呼び出しIDが不適切です => ID %d", "Call ID at the time of the call variables is inappropriate => ID %d"},
    // Game_EventInterpreter::Run
    {"1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります", "Processed per frame is greater than 5 000 000 pieces! The process may have entered an infinite loop."},
    {"1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下にしてください", "The processing time of one frame is %d ms. Please try to keep the processing time of one frame under %d ms."},
    {"Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました", "Ev%d Common%d Line%d Attempt to read a part that does not exist in the DB"},
    {"子インタプリタ　Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました", "Attempted to load interpreter in non-existant DB Ev%d Common%d Line%d"},
    // Game_EventInterpreter::ExecuteCommands
    {"DB操作：データ番号がマイナスです！ => データ %d", "DB operation: data number is negative! => Data %d"},
    // Game_EventInterpreter::WriteVariable
    {"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d", "Attempted to store in a variable of the map self Ev, caller does not have the mapEv => %d "},
    // ExpandTextCodes
    {"＠後に数字だけでなく、文字が入っている可能性があります", "Possibility of letter following the @ symbol instead of number"},
    {"エラー：\\v[の「]」が見つかりません", "ERROR: Cannot find \\v[ of ]"},
    {"エラー：\\v?の「]」が見つかりません", "ERROR: Cannot find \\v? of ]"},
    {"エラー：\\selfの「]」が見つかりません", "ERROR: Cannot find \\self of ]"},
    {"エラー：\\cselfの「]」が見つかりません", "ERROR: Cannot find \\cself of ]"},
    {"エラー：\\sysの「]」が見つかりません", "ERROR: Cannot find \\sys of ]"},
    {"エラー：\\?dbの「]」が見つかりません", "ERROR: Cannot find \\?db of ]"},
    {"エラー：\\sの「]」が見つかりません", "ERROR: Cannot find \\s of ]"},
    {"エラー：\\sysSの「]」が見つかりません", "ERROR: Cannot find \\sysS of ]"},
    {"エラー：\\cの「]」が見つかりません", "ERROR: Cannot find \\?c of ]"},
    {"指定色 > %d", "Specified color  > %d"},
    {"エラー：\\cの[]内は9999以下までしか受け付けません", "ERROR: \\c of [] can only be taken equal or under 9999"},
    {"エラー：\\fontの「]」が見つかりません", "ERROR: Cannot find \\font of ]"},
    {"エラー：\\fontの[ ]内の値が0～3の範囲を超えています", "ERROR: The value of \\font of[ ] inside exceeds 0-3"},
    {"エラー：\\fの「]」が見つかりません", "ERROR: Cannot find \\f of ]"},
    {"エラー：\\mの「]」が見つかりません", "ERROR: Cannot find \\m of ]"},
    {"エラー：\\-の数値が-100～100の範囲を超えています", "ERROR: The value of \\- of[ ] inside exceeds -100 - 100"},
    {"エラー：\\-の「]」が見つかりません", "ERROR: Cannot find \\- of ]"},
    {"エラー：\\spの「]」が見つかりません", "ERROR: Cannot find \\sp of ]"},
    {"エラー：\\spaceの「]」が見つかりません", "ERROR: Cannot find \\space of ]"},
    {"エラー：\\iの「]」が見つかりません", "ERROR: Cannot find \\i of ]"},
    {"エラー：\\mxの「]」が見つかりません", "ERROR: Cannot find \\mx of ]"},
    {"エラー：\\myの「]」が見つかりません", "ERROR: Cannot find \\my of ]"},
    {"エラー：\\axの「]」が見つかりません", "ERROR: Cannot find \\ax of ]"},
    {"エラー：\\ayの「]」が見つかりません", "ERROR: Cannot find \\ay of ]"},
    {"エラー：\\wE[の「]」が見つかりません", "ERROR: Cannot find \\E of ]"},
    {"エラー：\\cE[の「]」が見つかりません", "ERROR: Cannot find \\cE of ]"},
    {"エラー：\\cS[の「]」が見つかりません", "ERROR: Cannot find \\cS of ]"},
    {"エラー：\\isize[の「]」が見つかりません", "ERROR: Cannot find \\isize of ]"},
    {"エラー：\\bx[の「]」が見つかりません", "ERROR: Cannot find \\bx of ]"},
    {"エラー：\\f+[の「]」が見つかりません", "ERROR: Cannot find \\f+ of ]"},
    {"エラー：\\pic[の「]」が見つかりません", "ERROR: Cannot find \\pic of ]"},
    // CompileCommonEvents
    {"* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。", "* The ValWatch function is used. It starts up with the acceleration function OFF."},
    // CmdDebugText
    {"# 開始 ﾋﾟｸﾁｬ番号監視 %d", "# Start monitoring Pic %d"},
    {"# 終了 ﾋﾟｸﾁｬ番号監視 %d", "# End monitoring  Pic %d"},
    {"# 開始 変数監視=> %d", "# Start monitoring Val=> %d"},
    {"# 停止 変数監視=> %d", "# End monitoring Val=> %d"},
    // LogPictureWatch
    {"# PictureWatch=> %d <%s>", nullptr},
    {"New", nullptr},
    {"Move", nullptr},
    {"Delete", nullptr},
    {"D", nullptr},
    // CmdVariableOperation
    {"エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました", "Error: [Variable Operation] Attempted to store a number where the destination holds a string."},
    {"格納したい場合は、「右辺の左」にだけ、数値を格納して下さい", "Only store variables to the left of the right-hand side"},
    {"変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d", "Variable operation error: attempted to read the following locations: 1 of 999 999 of the right side > %d"},
    {"変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d", "Variable operation error: attempted to read the following locations: 2 of 999 999 of the right side > %d"},
    {"変数操作エラーD：999999以下の場所に格納しようとしました > %d", "Variable operation error D: attempted to store to a location of 999999 or below > %d"},
    // CmdStringOperation
    {"[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。", "[String manipulation] Test error: write destination is empty. cannot file output."},
    {"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。", "[String manipulation] carried out specified level folder to absolute address(...)"},
    {"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)", "Error: No file output/reading outside the game folder. ([./] also cannot be used)"},
    {"【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。", "It is not possible to output the .dat file in the Basicdata folder."},
    {"[文字列操作]ﾃｽﾄ専用ｴﾗｰ:指定されたフォルダが存在しないか、暗号化データ内のファイルリストは読み込めません。", "[String manipulation] Test Only Error: Specified Folder Not Found or Encrypted File List Unreadable"},
    {"【文字列操作】セキュリティの都合で、Base64読込では以下のファイルを読み込めません。", "[String manipulation] For security reasons, the following file cannot be read by Base64 reading."},
    {"【テキスト出力】 ファイルを出力できませんでした。", "[Text output] Cannot output file."},
    {"フォルダが存在しないか、アクセス制限されている可能性があります", "Either the folder does not exist, or access has been denied."},
    {"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:フォルダのファイルリスト取得では", "[String operation] Test error: While capturing the folder file list"},
    {"先頭に「/」を入れても機能しません。", "adding / at the start does not start."},
    {"【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります(内部処理はUTF-8)", "[String manipulation] Processing failed. The character encoding used to read the file may be different (Internal processing is UTF-8)."},
    // CmdVariableOperationPlus
    {"【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です (動作は可、このｴﾗｰは1度だけ表示されます)", "Error for Test Play only: The specified position is off-screen. Safe to ignore. This error will appear only once."},
    {"指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）", "Specified position X %d Y %d (map limit X %d Y %d)"},
    // CmdSynthesizedVoice
    {"【合成音声】＜エラー＞ ZERK RPGエディターVer2.00より、合成音声機能は使用できなくなりました。", "[Synth speech] <ERROR> From ZerkRPG Editor Ver. 2.00 this feature is unavailable."},
    {"この処理は実行されません。", "Process cannot be completed"},
    // CmdPicture
    {"Delay Reset", "Reset Delay"},
    // CmdEraseEvent
    {"【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。", "[ERROR] Temp event deletion: temporary elimination of common event not allowed."},
    // CmdCallEvent
    {"コモンイベント %d [%s]", "common event  %d [%s]"},
    {"【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。", "[ERROR] Call for common events exceeds the hierarchy 500, the following event is not called."},
    {"存在しないコモンEv%dを呼び出そうとしました", "Aattempted to call non-existant commonEv %d"},
    {"【テストプレイ専用エラー】", "[Display Error]"},
    {"存在しないマップEv%d,ページ%dを呼び出そうとしました", "Attempted to call non-existant MapEv %d Page %d"},
    // CmdCallCommonEventByName
    {"【エラー】並列イベント中では.commonファイルの読み込みはできません。", "[ERROR] Unable to read common file in parallel events"},
    {"【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりました。", "[Display Error Message] Reading of common files is not supported in Ver. 2.00"},
    {"正常動作は保証できませんのでご了承ください", "Please note that normal operation can not be guaranteed"},
    {"コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。", "Common instertion: trying to call a hierarchy over 500! Please review the process."},
    // CmdSaveLoad
    {"【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！", "[Error] Due to the risk of crashes, cannot load save data within a parallel execution event!"},
    // CmdDatabaseOperation
    {"【DB操作】 以下のタイプ名は存在しません", "[DB operation] The following name type does not exist"},
    {"【DB操作】 タイプ%d  には以下のデータ名は存在しません", "[DB operation] the data name does not exist in type%d "},
    {"【DB操作】 タイプ%d データ%d には以下の項目名は存在しません", "[DB operation] The following item does not exist in Type %d Data %d"},
    {"DB操作：タイプ番号がマイナスです！", "[DB operation]: The type number is negative!"},
    {"DB操作：内容番号がマイナスです！", "[DB operation]: The detail number is negative!"},
    {"DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました", "DB write ERROR1: Attempted to store string in variable storage"},
    {"DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました", "DB write ERROR2: Attempted to store variable in string storage"},
    {"代入先 %d", "Substitute  %d"},
    {"DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました", "DB Write ERROR3.5: Attempted to substitute string in variable storage"},
    {"DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました", "DB Write ERROR4: Attempted to substitute variable in string storage"},
    {"DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました", "DB Write ERROR5: Attempted to substitute string in variable storage"},
    {"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)", "DB Read ERROR7: Attempted to substitute string in variable storage (data name to %d)"},
    {"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)", "DB Read ERROR7: Attempted to substitute string in variable storage (item name to %d)"},
    {"可変DB タイプ%d", "Variant DB type%d"},
    {"ｼｽﾃﾑDB タイプ%d", "System DB type%d"},
    {"ユーザDB タイプ%d", "User DB type%d"},
    {"DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ", "DB Read Error: The type number does not exist."},
    {"代入先 %d 代入元 %d", "Sub dest %d Sub loc %d"},
    {"DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました", "DB Read Error6:  Attempted to substitute variable in string storage"},
    {"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)", "DB Read Error7:  Attempted to substitute string in variable storage (from %d to %d)"},
    {"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)", nullptr},
    // CmdDatabaseCsv
    {"DB操作：CSV読み書き　データベース指定がおかしいです", "DB operation: Reading CSV Database designation is incorrect"},
    // CmdDatabaseInsertExtract
    {"DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません", "DB operation: Insert/pull data   Database designation is incorrect"},
    {"DB操作：データのコピー　コピー元かコピー先のデータ番号が範囲外です", "DB operation: Copy data   The source or target data number is out of range"},
    {"「このイベント」のID番号のイベントが見つかりません。", "Can't find [this Event]'s ID event."},
    // CmdDownload
    {"前のインターネット接続が未終了です、以下のURLに接続できませんでした", "Internet connection is not saved, cannot access URL"},
    // CmdPartyOperation
    {"キャラ操作エラー：「0」人目以下の値が指定されました", "Char. operation error: Line [0] variable is designated"},
    {"この指定は「1」人目以上でなければなりません", "This designation must be above Line [1] variable"},
    {"キャラ操作エラー：「7」人目以上の値が指定されました", "Char. operation error: Line [7] variable is designated"},
    {"この指定は「6」人目以下でなければなりません", "This designation must be under Line [6] variable"},
    // CmdEffect
    {"Effect", nullptr},
    // Game_Character::PlaceAt
    {"エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました", "Error: Attempted to move character [%d] out of map[X%d Y%d](Map%d)"},
    {"強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です", "Forced onto map. This mape location is [%d,%d]"},
    // Game_Map::Load
    {"【警告】エディットにより、これから表示しようとしているマップのイベント数が、セーブ時より少なくなっています！", " [Warning] The map event number being viewed by effect of editing is lower than the saved number!"},
    {"安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。", "For safety reasons, in the future, when relocating the map, please re-load map data."},
    {"このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります", "If the event starts as-is, there is a possibility of ID mistake or System shutdown errors."},
    // RunEventMoveRoute
    {"[動作指定]ではコモンセルフ変数を利用できません。", "[Specify operation] common self cannot be used."},
    // Game_Character::ValidateMoveRoute
    {"[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。", "[Specify operation] self cannot be used.<player or friend>"},
    {"[動作指定]ﾃｽﾄ専用ｴﾗｰ(初回のみ): 隊列ON時に仲間に対して「移動速度の設定」はできません(主人公の速度が使われます)。", "[Specify operation] 1-Time Test Error: Cannot Set Move Speed for <friend>.(player's speed is used)"},
    // CharacterSprite::UpdateImage
    {"重ねキャラチップのサイズがベースと異なります！ > 横%d 縦%d (ベース %d x %d)", "The size of the overlaid character chip differs from the base! > width%d height%d (base %d x %d)"},
    {"タイル画像には重ねキャラチップは使えません！", "Can't use overlaid character chips with tile images!"},
    // TilesetGraphics::LoadImages
    {"基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル", "The standard tile set horizontal size is not %d pixels! => Horizontal %d Pixels"},
    {"このままでは強制終了の可能性があります。", "There is a possiblity of shutdown errors."},
    {"「タイルセット設定」で適切なタイル用ファイルを選択してください", "[Tileset settings] Please select a supported file for tiles"},
    {"オートタイル「%s」が既定値より小さいサイズです！ => 横%d x 縦%dピクセル(既定 %d x %d)", "The auto-tile [%s] is smaller than the set size! => W%d x H%d Pixels (Set %d x %d)"},
    // DrawMapTiles
    {"　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)", "  =>  TitleID %d   Coordinate(Layer %d X:%d Y:%d)"},
    {"【エラー】", "[Error]"},
    {"存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください", "Viewing the map tile number that does not exist, please overwrite the chip being used now designated place"},
    // ParallaxLayer
    {"遠景画像%d番に変更されましたが、画像がありません！", "changed bg image to %d , but there is no picture!"},
    {"遠景画像が変更されましたが、以下の画像はありません！", "bg image changed, but picture does not exist!"},
    {"変更された遠景画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)", "bg image was changed, but is not the size of more than one screen!  > W%d H%d (Neeed above %dx%d)"},
    {"このままでは正常に表示されません、画像のサイズを１画面分に増やしてください", "Will not display correctly, please increase the display size by 1 screen."},
    // FogLayer
    {"フォグ画像%d番に変更されましたが、画像がありません！", "changed to fog image %d, but picture cannot be found!"},
    {"フォグ画像が変更されましたが、以下の画像はありません！", "Fog image changed, but picture cannot be found!"},
    {"変更されたフォグ画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)", "The revised fog image is not larger than one screen! > W%d H%d (Neeed above %dx%d)"},
    // LoadGraphic
    {"■エラー:「%s」が見つかりません\n", "ERROR: Cannot find [%s]\n"},
    {"■LoadGraphic error:以下のファイルが見つかりません", "LoadGraphic ERROR: Cannot find the following files"},
    {"ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります", "File Read Error *Continuing play can result in shutdown errors"},
    {"【アクセスエラー】ファイルにアクセスできませんでした。 ", "[Access Error] Cannot access file."},
    {"WindowsVistaの場合「管理者として実行」でゲームを起動することで問題が解消されます。", "On WindowsVista problem can be solved byrunning the game as administrator."},
    {"■LoadGraphic error:動画ファイルは読み込めません", "LoadGraphic ERROR: Video files cannot be read."},
    // ReLoadGraphic
    {"■ReLoadGraphic error:ファイル %s が見つかりません\n%s", "ReLoadGraphic ERROR: Cannot locate file %s \n%s"},
    // LoadDividedGraphic
    {"【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。", "[ERROR] The file [ %s ] could not be read correctly."},
    {"■ファイル %s (分割 %d,%d)が見つかりません\n", "File Read Error"},
    // DrawMessageText
    {"次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 フォントサイズ %d", "The next character could not be cached => Character [% s] font size %d"},
    {"【エラー】\\i,\\iS,\\img,\\imgSで指定されたファイルが見つかりません！", "[Error] The file specified by \\i,\\iS,\\img,\\imgS is not found!"},
    // LoadWindowSkin
    {"システムデータベース タイプ10「ウィンドウ画像」、データ2の", "System DB type10 [Window display] data#2"},
    {"選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！", "[Number of vertical split] cursor option specified is greater than the size / 3 images]!"},
    {"「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。", "Please reduce [vertical split] number. There is a possiblity of game shutdown"},
    // ResolvePictureFileName
    {"%s が見つかりません", "Cannot find  %s"},
    {"【ピクチャ表示】ファイル読み込みエラー", "[Picture display] File Read Error"},
    {"\\s[?]や\\cself[?]などの代入特殊文字を使って<～>が付くコマンド指定はできません！ %s", "Cannot use assignment special characters like \\s[?] or \\cself[?] within commands enclosed in < >. %s"},
    // LoadPictureSource
    {"分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d", "Vertical split is larger than disply size! W%d split H%d split Size X=%d Y=%d"},
    {"%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。", "Loaded %s but could not convert to image data. Suspect insufficient memory."},
    {"%s は、このビルドでは再生できない種類の動画です（再生できるのはOGVのみです）。", "%s is a movie of a kind this build cannot play (only OGV is played)."},
    // ShowPicture
    {"[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d", "[Test Error] Picture %d has vertical split(size) below 0! > W%d H%d"},
    {"ディレイを使用していた場合は↓と位置が変わることがあります", "May change position if you are using a delay "},
    {"【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d", "[ERROR] Number of divisions of the pictures% d is greater than or equal to 10,000!  > W%d H%d "},
    {"このピクチャは表示されません。分割数は1万個以内にしてください！", "This picture does not appear. Please be within 10,000 number of divisions!"},
    {"総スプライト数が32000を超えました！　これ以上は正常に表示されません。表示中のピクチャや、ピクチャの分割数を減らしてください", "[ERROR] Number of sprites is greater than 32000!"},
    {"[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです", "[Picture Display] <TRI-?\?\?> Possible input ?\?\?\? Is DOWN, LEFT, RIGHT, UP only"},
    {"[ピクチャ表示]対応する図形モードがありません　＞　", "[Picture Display] no corresponding mode shapes >"},
    {"選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) <CIRCLE><GRADX-999-000><GRADY-911-119>]", "Selection list =>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) <CIRCLE><GRADX-999-000><GRADY-911-119>]"},
    {"ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)", "Error [Picture] Pattern number is too large! > ID%d Pattern %d(Max%d)"},
    {"※ディレイが設定されていた場合は、↓の位置とは異なります", "*If a delay is set, then it will differ from the position below"},
    // ShowPictureRange
    {"[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！", "PictureControl error: Picture range is exceeded 10,000."},
    // Ceilings on what a game asks for
    {"DB操作：タイプ%d のデータ数は%d個までです。データを増やせませんでした", "DB operation: type %d holds at most %d data entries. The entries were not added"},
    {"データ数 %d", "Data count %d"},
    {"文字列が長すぎるため格納できませんでした（上限 %d バイト）", "The string is too long to be stored (at most %d bytes)"},
    {"ファイルが大きすぎるため読み込めませんでした（上限 %d バイト）", "The file is too large to be read (at most %d bytes)"},
    {"変数操作エラー：範囲指定の数が多すぎます > %d（上限 %d）", "Variable operation error: the range is too large > %d (at most %d)"},
    // Reports that nobody can acknowledge
    {"同じエラーが繰り返されています。以後の繰り返しは記録しません", "The same error repeats; its repeats are left out"},
    {"エラーが多すぎるため、以後のエラーは記録しません（上限 %d 件）", "Too many errors: the later errors of this run are left out (at most %d)"},
    // KeyMaterial_UnusableText
    {"エンジンの鍵ファイルを読み込めませんでした。\r\n\r\n %s\r\n\r\n%s", "The engine's key file could not be read.\r\n\r\n %s\r\n\r\n%s"},
    {"ファイルがありません。", "The file does not exist."},
    {"通常のファイルではありません（フォルダ、パイプ、デバイスなど）。", "It is not a regular file (a folder, a pipe, a device, ...)."},
    {"ファイルが大きすぎるため読み込めませんでした（上限 %d バイト）。", "The file is too large to be read (at most %d bytes)."},
    {"読み込めませんでした（%s）。", "It could not be read (%s)."},
    {"鍵の項目がひとつもありません。", "It holds no key entries."},
    {"項目 %s がないか、空です。", "The entry %s is missing or empty."},
    // Files no game may write, whichever command writes them
    {"エラー：エンジン自身のファイル（実行ファイル・鍵ファイル）には書き込めません", "Error: The engine's own files (its executable and key file) cannot be written."},
    {"エラー：プログラムとして実行される種類のファイルは書き込めません", "Error: A file of a kind that runs as a program cannot be written."},
    // HasSoundDevice
    {"サウンドデバイスを開けませんでした。音なしでゲームを続けます", "No sound device could be opened: the game plays without sound"},
    // SoundManager::LoadSound
    {"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません", "Cannot find System DB Type %d-%d:%s"},
    {"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。", "Attempted to load empty file name for System DB Type ﾟ%d-%d. Check file name."},
    {"音声ファイル読み込みエラー", "Sound File Rear Error"},
    {"音声ファイル読み込みエラー  BGSにMIDIが設定されています", "Sound File Read Error  BGS set as MIDI"},
    {"音声ファイル読み込みエラー　SEにMIDIが設定されています", "Sound File Read Error  SE set as MIDI"},
    // SoundManager::PreloadMidi
    {"[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", "[Initialize] Cannot locate MIDI file type %d-%d:%s \n"},
    {"MIDI読み込みエラー", "MIDI Read Error"},
    // SoundManager::Play
    {"サウンドデータを正常に読み込めませんでした", "Could not load Sound Data"},
    // SoundManager::LoadSoundFile
    {"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", "It is possible that sound file [%s] is an image."},
    {"音声ファイル読み込みエラー　強制終了の可能性があります", "Sound File Read Error  Shutdown error is possible"},
    {"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", "Cannot locate sound file [%s]\n"},
    // MarkSaveBroken
    {"セーブデータが破損しています、.brokenファイルに置き換えました", "Save data is corrupted. Save data has been renamed."},
    // CheckSaveIdentity
    {"【セーブエラー】", "[Save Error]"},
    {"異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します", "Attempted to load save data from a different game [%s]"},
    {"新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めないためセーブファイル名を変更します。", "Attempted to load saved data generated with a new executable file. Because it can not be loaded, change the save file name."},
    {"ファイル 「%s」 を削除して下さい", "Please delete file [%s]"},
    // SaveGame
    {"[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。", "[Save process] Test error specify the absolute address specified level folder(..)"},
    {"ゲームフォルダ外部にはファイル出力できません。", "cannot output file to external game folder."},
    // WriteSaveFile
    {"セーブ処理エラー：ハードディスク容量が足りませんでした", "Save error: Not enough space on HDD"},
    {"不要なデータを削除して、ファイル容量を増やしてください", "Please delete unnecessary files to clear space."},
    {"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください", "ERROR: Saved data could not be saved, please check file access permissions."},
    {"セーブデータへの変数の書き込み(フレーム終了時処理)", "Writing Variables to Save Data (Frame End Processing)"},
    // LoadGame
    {"マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します", "Loaded save data with no map or Variant DB saved, game will be terminated."},
    {"エラー:Game.exeが古いためこのセーブデータは読み込めませんでした。新しいGame.exeにしてみてください。", "Error: This save data could not be loaded because Game.exe is outdated. Please try with a newer version of Game.exe."},
    // ReadSlotString
    {"ERROR -1番目以下のデータを読みに行っています", "ERROR: Reading data below index -1"},
    // CmdSystemControl
    {"[Copy Error] Not found \">>\"", nullptr},
    {"[MapSetting Error] Not found \"=>\"", nullptr},
    {"[MapSetting Error] The entry number is too large", nullptr},
    // RestartProgram
    {"再起動に失敗しました", "Restarting the program failed"},
    // ForcedEndLine
    {"%s の後、ゲームが時間内に終わらなかったため強制終了しました。書き込み中だったファイルは元のまま残ります。", "The game did not end in time after %s and was stopped. A file it was writing keeps what it held before."},
    // Event command arguments
    {"【イベントコマンド】 コード%d の数値が%d個しかありません（%d個必要です）", "[Event command] Code %d has only %d numbers (%d needed)"},
    // StartDownload
    {"URLにファイル名が指定されていません", "There is no file name designated in the URL"},
    {"公式サイトのURLには接続できません", nullptr},
    {"[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。", nullptr},
    // DownloadWorker
    {"ネット接続エラー：一時ファイルが作成できませんでした", "Net connection error: Files were unable to be created"},
    {"アクセス制限などの設定をご確認ください", "Please check your access permissions"},
    {"ファイル %s のダウンロードに失敗しました", "Failed to download file %s"},
    {"ファイル %s のダウンロードが途中中断されてしまいました", "Download of file %s was interrupted"},
};
// clang-format on

}  // namespace

// Gives the whole fixed table in declaration order, alive for the whole run; this is why
// buildTexts can key its map by string_view into these rows. EnglishTextOf walks the rows in this
// order and, among rows with equal plain text, keeps the first that matches. buildTexts uses
// try_emplace, so if a key appeared twice, the first row would win.
std::span<const MessageRow> MessageRows() {
    // The array converts to a span over all of its rows; the size comes from the array's own
    // extent.
    return kMessageRows;
}
