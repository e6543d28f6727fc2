// A folder list gives each name as the game named it, decided by how the
// game's own names stand on disk, never by the bytes of one name. Some names
// are well-formed UTF-8 by chance: two half-width katakana kept in CP932
// ("ﾕｷ", D5 B7, reads in UTF-8 as "շ"), and the form unzip leaves of some
// kanji ("酒", 8E F0, stands as C4 AD, "ĭ"). Such a name is still the name
// of the game's form: the game's other names show that form as it starts,
// here its map's, "スタート地点", which stands in no other (地 kept in CP932
// is 92 6E; "ー" as unzip leaves it is FC 5B).
#include <gtest/gtest.h>

#include "base/text_encoding.h"
#include "map/game_map.h"
#include "platform/files/disk_names.h"
#include "platform/files/fil.h"
#include "platform/text/unicode.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "variables/game_variables.h"

namespace {

const std::string kMap = "マップ/スタート地点.mps";

// The game starts on its map, then lists the folder "list" into string
// variable 1; the folder holds the name alone.
std::string listedIn(const std::string& name, GameNameForm form) {
    SmallGameOptions game = GameStartingOnMapFile(kMap, 1);
    game.commonEvents = {AutoRunCommonEvent({StringOp(StrVar(1), 7, "Data/list"), SetVar(Var(0), 1)})};
    std::vector<GameFile> files = MakeSmallGameFiles(game);
    files.push_back({"list/" + name, {'x'}});
    TempFolder root;
    for (const GameFile& file : files) {
        const std::string onDisk = form == GameNameForm::Unzipped ? UnzippedPath(file.name)
                                                                  : Utf8ToCodePage(file.name.c_str(), "932");
        WriteFileBytes(root.Path() + "Data/" + onDisk, file.bytes);
    }
    GameHarness harness(root.Path());
    if (!harness.Start()) return "(no start)";
    harness.RunFrames(2);
    if (CurrentMap.MapId != 1 || CurrentMap.Map.header.width != 33) return "(map)";
    if (Fil_GameNameForm() != form) return "(form)";
    return Variables.GetVariableString(StrVar(1));
}

TEST(ListedNamesByForm, ANameThatIsUtf8ByChanceListsAsTheGamesForm) {
    const struct {
        const char* name;
        GameNameForm form;
    } cases[] = {
        {"ﾕｷ.png", GameNameForm::CodePage}, {"ﾚｲ.png", GameNameForm::CodePage},
        {"ﾃｨ.wav", GameNameForm::CodePage}, {"ﾏｷ.png", GameNameForm::CodePage},
        {"酒.png", GameNameForm::Unzipped}, {"首.png", GameNameForm::Unzipped},
        {"寿.png", GameNameForm::Unzipped}, {"星.png", GameNameForm::Unzipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes on disk are UTF-8 text of other characters.
        const std::string onDisk =
            c.form == GameNameForm::Unzipped ? UnzippedPath(c.name) : Utf8ToCodePage(c.name, "932");
        ASSERT_TRUE(IsWellFormedUtf8(onDisk));
        ASSERT_NE(onDisk, c.name);
        EXPECT_EQ(listedIn(c.name, c.form), c.name);
    }
}

}  // namespace
