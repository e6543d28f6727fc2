// Ceilings on the counts and sizes a game's data, saves and scripts give
// that decide an allocation or a loop: one value each, with why real games
// stay below it. Each lies far above what real games use, so only damaged or
// hostile games meet them; a ceiling reached is reported the way its command
// or reader reports a failure, and play goes on. Limits that the original
// engine itself has (the 10,000 pieces of a picture, the 32,000 image
// handles, the 32,768 open files, the 128 MB archives held in memory, the
// 10,000 entries a script inserts into a variable-database type) are the
// behaviour of the code that follows them and stay there.
//
// Every folder may include this header, the platform too: it holds nothing
// but these values, and the one call that gives the value in force of those a
// run may lower (the last block).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

// ---- Data files and saves ----

// Tiles of one side of a map, whether the map file or a save gives it, so
// that every map the reader takes is saved and loaded again. Editors make
// maps of a few hundred tiles a side.
constexpr int32_t kMaxMapSide = 100000;

// Cells of a map that stores no layers (its bytes do not bound them): a map
// of 2048 x 2048 tiles.
constexpr int64_t kMaxEmptyMapCells = int64_t{1} << 22;

// Entries of a database type whose entries hold no fields (its bytes do not
// bound them). Authored types hold a few thousand.
constexpr int64_t kMaxEmptyDatabaseEntries = 65536;

// Common events of a game, its own and those inserted from files, whether
// the data or a save gives them: a save holds the self variables of at most
// 10,000 common events (a save with more rows is damaged), so a game with
// more could not load its own saves. Authored games hold a few thousand.
constexpr int32_t kMaxCommonEvents = 10000;

// Variable sets in a save: a game has ten, and a save holds no more than
// its game.
constexpr int32_t kMaxSavedVariableSets = 9999;

// Bytes of a save body once unpacked, and of a save file: the writer refuses
// a save the reader would refuse. Saves of real games are a few megabytes.
constexpr int32_t kMaxSaveBodyBytes = 512 * 1024 * 1024;

// Bytes of a file read whole through the data layer (maps, databases,
// common events, the basic data, images): the original held such a file
// whole in a 32-bit process and took its size as a 32-bit number. Data files
// of real games are a few megabytes.
constexpr int64_t kMaxDataFileBytes = 0x7FFFFFFF;

// Bytes one byte of an archive's LZ stream may grow to: a 4-byte token gives
// at most 8,195 bytes. A size that claims more is damage.
constexpr uint64_t kMaxLzGrowth = 2100;

// Map numbers: a number past this names no map that can be set up, and gets
// no self-variable row. Games have at most a few thousand maps.
constexpr int32_t kMaxMapNumber = 100000;

// Commands of one move route, whether the data or a save gives it: a route
// past this is damaged. Authored routes hold a few dozen commands.
constexpr int32_t kMaxMoveCommands = 65536;

// ---- Scripts ----

// Entries of one database type that a script may grow it to (a database
// write past the end, a CSV read). Authored types hold a few thousand; a
// variable call ID names data numbers up to 9,999.
constexpr int32_t kMaxDatabaseEntries = 100000;

// Bytes of one stored text (string variables, database and self texts).
// Whole text files and Base64 images a game reads stay well below it.
constexpr int64_t kMaxStringBytes = int64_t{32} << 20;

// Bytes of a file a script command reads whole (the string command's text
// and Base64 reads, CSV reads). A code-page conversion makes a text up to
// three times as long (a half-width katakana byte becomes three bytes of
// UTF-8) and Base64 a third longer: either way the text still fits a string.
// Text files that games read are a few kilobytes.
constexpr int64_t kMaxScriptFileBytes = int64_t{10} << 20;
static_assert(kMaxScriptFileBytes * 3 <= kMaxStringBytes);

// Rows of one CSV export: past this the text would not fit a string anyway.
constexpr int64_t kMaxCsvExportRows = 1000000;

// Targets of one range variable operation: more than any run of variable IDs
// (a spare-variable set holds 100,000), and each target counts as a step of
// the frame's budget.
constexpr int32_t kMaxRangeTargets = 1000000;

// Called events nested, map and common events together: far deeper than
// any game calls, and within what the interpreter's stack holds.
constexpr int32_t kMaxCallNesting = 600;

// Loop stack entries of one interpreter; valid lists nest far less deep.
constexpr size_t kMaxLoopStack = 4096;

// Entries of the map-setting lists a script writes past their end: far more
// than any tile graphics use.
constexpr int64_t kMaxMapSettingEntry = 65535;

// Picture numbers that one show or one effect covers: a range of more is
// cut there. Games show at most a few hundred pictures at once.
constexpr int64_t kMaxPicturesPerShow = 100000;
constexpr int64_t kMaxPictureRange = 100000;

// Filter entries kept per picture; further filters are ignored. A picture
// carries a handful.
constexpr size_t kMaxPictureFilters = 4096;

// Animation frames of a window-skin cursor; authored cursors have a handful.
constexpr int32_t kMaxCursorFrames = 256;

// Pixels of a side of an icon or image drawn inside a text, whatever size
// its code asks for: far past any screen.
constexpr int64_t kMaxInlineItemSide = int64_t{1} << 20;

// Pixel size of a font: far past any text a screen shows.
constexpr int32_t kMaxFontPixelSize = 512;

// ---- Sounds, images and movies ----

// Bytes of a sound file, read whole into memory: 25 minutes of CD-quality
// WAV. Music and effects of real games are a few megabytes each.
constexpr int64_t kMaxSoundFileBytes = int64_t{256} << 20;

// Samples a WAV file says it holds, every channel counted: the densest form,
// GSM 6.10, packs 320 samples into 65 bytes, so a file within the ceiling
// above holds fewer than five samples per byte.
constexpr int64_t kMaxSoundFileSamples = kMaxSoundFileBytes * 5;

// Channels of a WAV file that is played, folded to stereo by its speakers: a
// file of more is refused as one that cannot be decoded. Eight are the
// speakers of 7.1, the widest layout whose channel order players agree on;
// the sounds of games are mono or stereo.
constexpr int kMaxWavChannels = 8;

// Bytes of a MIDI song. Songs are tens of kilobytes; each event held takes
// several times its bytes, so this bounds what a song costs.
constexpr int64_t kMaxMidiFileBytes = int64_t{16} << 20;

// Ticks into a MIDI song: a file cannot hold more events than bytes, and
// this bounds what a damaged one makes the player walk.
constexpr int64_t kMaxMidiTick = int64_t{1} << 40;

// Bytes of an effect decoded whole (floats at the device rate): about three
// minutes of stereo sound at 48 kHz. A longer sound is decoded as it plays,
// as music always is, so every sound plays whatever its length; only a form
// that cannot seek (GSM 6.10) is decoded whole at any length, within the
// total of sounds held below.
constexpr int64_t kMaxDecodedSoundBytes = int64_t{64} << 20;

// Bytes that all sounds together hold: the files of sounds decoded as they
// play, the samples of effects decoded whole, a file while it is decoded, and
// what each sound handle and each duplicate holds of its own to play (its
// decoder's state, a rate converter, its mix buffers: from a few kilobytes to
// some hundreds). A load that would pass it first lets go of the sounds that
// nothing plays or waits for (as a map change does), then fails as a file
// that cannot be decoded fails. Room for the largest sound file twice, so that
// one may fade into another; real games hold a few tens of megabytes of sound
// at once.
constexpr int64_t kMaxHeldSoundBytes = 2 * kMaxSoundFileBytes;

// Duplicates of sounds that live at once: the copies an effect played under an
// id plays on while the same effect plays again. A busy scene overlaps a few
// dozen effects; past some hundred copies the mix is only noise, and each
// copy costs mixing in every frame while it plays. A play past it fails as a
// sound that cannot be loaded fails.
constexpr int32_t kMaxLiveSoundDuplicates = 1024;

// Plays of sound effects that wait or play in the effect queue at once (a
// play queued ahead counts from its command, a stop queued ahead too). An
// effect played again while it still plays keeps one entry however often it
// is played; a busy scene queues a few dozen plays, a script that queues its
// effects far ahead some hundreds. Every entry is looked at in every frame.
// A play past it is left out as the play of an effect that cannot be loaded.
constexpr int32_t kMaxQueuedSoundEffects = 16384;

// Streams an Ogg sound file begins (its pages that begin a stream): one for
// each link of a chain (files joined end to end) and for each stream a link
// carries beside its sound. Each link's headers are read and the link opened
// when the sound loads, some tenths of a millisecond each. Real sounds begin
// one stream; a chain joined from an intro and its loop, or from the pieces
// of a track, a few.
constexpr int32_t kMaxOggStreams = 256;

// Entries of one Vorbis codebook, and of all the codebooks of a link
// together. The decoder sorts a book's codewords on its stack (12 bytes an
// entry, on the game's thread or the mixer's), and builds and keeps tables of
// every book as large as the header asks, whatever the file's size, each time
// a link opens. The Vorbis encoders' books hold at most 6,561 entries (3^8),
// at most 19,413 in a link.
constexpr int64_t kMaxVorbisBookEntries = 65536;
constexpr int64_t kMaxVorbisLinkEntries = int64_t{1} << 18;
// Entries of the codebooks of all the links of a chain together: each link
// builds its books again as it comes to play, at some tenths of a microsecond
// an entry, so a small file of many links at the ceiling above would take
// seconds. This lets through what kMaxOggStreams links of the encoders' largest
// books take, an eighth.
constexpr int64_t kMaxVorbisChainEntries = int64_t{1} << 23;
// Values of the vectors of one Vorbis codebook (entries times dimensions, for a
// book that maps its entries to vectors), and of all the links of a file
// together: the decoder computes every value as it builds its books, whatever
// the header's size. The encoders' books hold at most 52,488 values, 61,014 in
// a link; a file takes kMaxOggStreams links of as many.
constexpr int64_t kMaxVorbisBookValues = int64_t{1} << 18;
constexpr int64_t kMaxVorbisFileValues = int64_t{1} << 24;

// Bytes checksummed of "OggS" that begin no page, in an Ogg sound or movie
// file: a reader checks the page each "OggS" claims, up to 65,307 bytes, so a
// file of false ones every 32 bytes would load for minutes. Each one whose
// checksum fails counts the whole page it claims. Real files hold none; this
// lets through 256 false pages of the largest size, and past it the file is
// damaged from there on.
constexpr int64_t kMaxOggFalsePageBytes = int64_t{16} << 20;

// Bytes of an image or movie file read whole into memory. Real images are a
// few megabytes, real movies a few hundred at most. While such a file is
// held (a movie keeps its file as long as it is loaded) it counts in the
// budget of images held below.
constexpr int64_t kMaxImageFileBytes = int64_t{1} << 30;

// Side and pixel count of one image: past any texture the original's drawing
// library made, and far past any screen.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{64} << 20;

// Pixels per byte of a compressed image file: what deflate reaches on a
// picture of one colour. A header that claims more is damaged.
constexpr int64_t kMaxImagePixelsPerByte = 8300;

// Bytes that all images together hold: the pixels of loaded, made and movie
// images, a movie's file with its decoder's frames and keyframes, an image file
// while it is decoded, and the game's own font files (below). The original is
// a 32-bit program: a game's images lived in its 2 GiB of address space
// together with everything else.
constexpr int64_t kMaxHeldImageBytes = int64_t{2} << 30;

// ---- Fonts ----

// Bytes of one of the game's own font files (beside the executable or in
// the data folder), read whole and held while the game runs: every size and
// outline of its faces reads that one copy. The largest real fonts are
// collections of CJK faces, tens of megabytes (Noto Sans CJK and Noto Serif
// CJK take 19 to 27 MB a weight); the fonts games ship are a few megabytes.
constexpr int64_t kMaxFontFileBytes = int64_t{128} << 20;

// Bytes that all of the game's font files together hold: room for the
// largest file twice, where a game ships one or two fonts; what registering
// their faces holds counts here too. They count in the budget of images held
// too, so that fonts take no memory beyond it, and the
// images keep seven eighths of that budget whatever fonts a game holds.
constexpr int64_t kMaxHeldFontBytes = 2 * kMaxFontFileBytes;

// Bytes of the family and full names of one face of those files that are
// read, and how many such names: a name table may hold 10,922 records that
// each name one stretch of 64 KiB. Real faces give a few hundred bytes of such
// names, a few records in each language they name themselves in; the other
// records of a table are never read.
constexpr int64_t kMaxFontFaceNameBytes = int64_t{16} << 10;
constexpr int32_t kMaxFontFaceNames = 256;

// Subtables of the character map of one face of those files, and the bytes
// FreeType checks in them each time it opens the face (for every font made of
// it); records that name one subtable count it once. Real faces name two to
// four subtables and check a few hundred kilobytes (Noto Sans CJK 257 KB).
constexpr int32_t kMaxFontCharacterMaps = 64;
constexpr int64_t kMaxFontCharacterMapBytes = int64_t{32} << 20;

// Characters that one subtable of such a map maps, counting each character of
// its groups (32-bit formats; the others map at most 65,536): FreeType's hinter
// walks the map one by one at a face's first glyph. The largest real maps (CJK
// faces, Unifont) map under 100,000 characters.
constexpr int64_t kMaxFontMappedCharacters = int64_t{1} << 17;

// The game's font files that the start looks at, in the game folder and the
// data folder together, and the faces that it registers from them, and from
// one file. Games ship one or a few fonts; a type family of every weight and
// width is some dozens of files, a collection a few dozen faces. Each face
// costs the start a parse of its tables.
constexpr int32_t kMaxFontFiles = 256;
constexpr int32_t kMaxFontFaces = 256;
constexpr int32_t kMaxFontFileFaces = 64;

// Bytes that the glyphs kept for drawing text again hold, of all fonts
// together, with their advances and what composite bitmap glyphs were found
// to expand to; past it the glyphs used least recently are dropped, and drawn
// again when next needed. A screen of text at the largest sizes games use
// (a few hundred glyphs of 128 pixels, about 33 KB each with an outline)
// holds a few megabytes, and a glyph of the usual sizes (16 to 32 pixels) one
// or two kilobytes.
constexpr int64_t kMaxCachedGlyphBytes = int64_t{64} << 20;

// Pixels of a side of one glyph's ink, above which the glyph draws nothing: a
// face may state a cell of one unit, or outlines far outside its em, which
// make glyphs of tens of thousands of pixels a side. Real glyphs stay within
// about three ems of their pen (the widest, long dashes and ligatures), and
// the largest font is kMaxFontPixelSize.
constexpr int32_t kMaxGlyphSide = 4 * kMaxFontPixelSize;

// Ems of the size drawn that a side of a bitmap glyph (a colour emoji, a bitmap
// font's) may take once scaled to that size; a larger one is scaled down to
// fit. A strike's glyphs fill about its em (Noto Color Emoji's are 1.25 em
// wide), but a PNG states its size whatever its strike says.
constexpr int32_t kMaxBitmapGlyphEms = 4;

// Pieces (composites and the bitmaps they name) that one glyph of a strike
// expands to, and the entries of the strike's index FreeType reads to find
// them, as it copies every piece of nested composites and looks each up from
// the strike's first range. Real composites are a letter and its marks. A
// strike holds at most 65,535 glyphs, so an index whose ranges do not overlap
// and whose lists name a glyph once finds any of them within 65,536 entries;
// real ones have a range per run of glyphs of one format, and the most any
// glyph of the colour and bitmap fonts of Debian's packages needs is 2,331
// (AR PL UMing's strike of 12 pixels; Misaki's 14, Noto Color Emoji's 3).
// FreeType reads the entries again for every glyph it loads: 1,000 glyphs
// each found after 4 million held their first showing 2.7 seconds.
constexpr int32_t kMaxBitmapGlyphPieces = 256;
constexpr int64_t kMaxBitmapGlyphLookups = int64_t{1} << 16;
// Pixels of the pieces one composite bitmap glyph expands to, each piece's
// as its metrics state them: FreeType unpacks or decodes every piece, and 255
// copies of a PNG of 255 pixels a side took a quarter of a second a glyph. A
// strike's metrics state at most 255 pixels a side, and a real composite (a
// letter and its marks) has a few pieces of at most its own size: four of
// the largest fit.
constexpr int64_t kMaxBitmapGlyphPixels = int64_t{1} << 18;
// Bytes of the PNG data of the pieces one composite bitmap glyph expands to,
// each piece's as the strike's index locates it; a piece stored uncompressed
// counts none, since its bytes are what its pixels need (the ceiling above).
// FreeType decodes every PNG, and one may hold any amount of chunks that draw
// nothing (255 copies of a PNG of one pixel padded to 16 MB held a glyph 1.4
// to 3 seconds). Noto Color Emoji's largest glyph holds 9,891 bytes, its
// median 2,776: 26 of the largest fit.
constexpr int64_t kMaxBitmapGlyphPieceBytes = int64_t{1} << 18;

// ---- Settings and downloads ----

// Bytes of "Game.ini": a few hundred in real games.
constexpr int64_t kMaxGameIniBytes = int64_t{16} << 20;

// A proxy text longer than this is no host name and port.
constexpr size_t kMaxProxyText = 1024;

// Bytes of one download. Games download texts and small files.
constexpr int64_t kMaxDownloadBytes = int64_t{1} << 30;

// ---- The run's own files and logs ----

// Folders and folder entries that the start-up search for temporary files
// left by a killed run walks beneath the game folder. A large game holds a
// few hundred folders and some tens of thousands of files.
constexpr int32_t kMaxTemporarySearchFolders = 10000;
constexpr int64_t kMaxTemporarySearchEntries = 200000;

// Folders, names and depth that the start looks at beneath the game folder (and
// a data folder apart from it) to tell how the game's names stand, and the
// names it reads from the system to sort them. A large game holds a few
// thousand files in some hundreds of folders, nested a few deep, and a few
// dozen of its names tell as much as all; past these a home folder would only
// slow the start.
constexpr int32_t kMaxNameFormFolders = 1000;
constexpr int64_t kMaxNameFormNames = 20000;
constexpr int64_t kMaxNameFormReads = 50000;
constexpr int32_t kMaxNameFormDepth = 8;

// Entries of one folder beneath the game folder that a listing reads: a
// game's largest folders hold a few thousand pictures or sounds. A folder
// holding more lists as one that cannot be read: the string command's list
// fails, a search of it finds nothing, and its names are found only as they
// stand (DESIGN.md, "The confined opener").
constexpr int64_t kMaxFolderEntries = 65536;

// Bytes the kept scans of folders hold together, each name and folder path
// with its string's own: a large game's scans come to a megabyte or two. Past
// this the other scans are let go and read again when asked, so a script that
// looks in many folders, or in one under many spellings, holds no more; one
// folder at the entries' ceiling, of the longest names, fits.
constexpr int64_t kMaxKeptFolderScanBytes = int64_t{32} << 20;

// Names of one folder that differ only in the letter case of their ASCII
// letters, looked through for the one in an unpacker's form of a name a game
// gives. Windows holds one name of each such set in a folder; thousands
// (hostile) would make each lookup a pass over them.
constexpr int32_t kMaxNamesOfOneCase = 64;

// Pieces of names (the runs between the bytes that are a character alone) a
// thread keeps the readings of through unzip's table, per way of reading: a
// game's names repeat a few hundred words; past this the kept ones are let go
// and read again, so hostile names of distinct pieces hold at most about 30 MB
// a thread (pieces of up to 250 bytes, each with its readings, two ways).
constexpr size_t kMaxKeptNamePieces = 16384;

// Names the game gave that a lookup found in an unpacker's form, kept to list
// each as the game named it. A game names a few thousand files; past this a
// script that asks for new names in a loop would only fill the memory, and
// later names are listed by their reading alone.
constexpr int64_t kMaxNamesKeptAsNamed = 100000;

// Error reports that a run writes while nobody can acknowledge them (without
// a display each report counts as acknowledged at once). A game that works
// reports a handful in a run; past these a script that reports in a loop
// would only fill the logs and the memory.
constexpr int32_t kMaxUnansweredReports = 1000;
// Bytes of each line of such a report that are written, the mark of a cut
// included. A report's line is a sentence, an error location or a file name,
// a few hundred bytes at most; only a line that quotes a script's text (a
// string may hold 32 MiB) is longer, and its head shows what it was.
constexpr int64_t kMaxUnansweredReportLineBytes = 1024;
// So the lines those reports write (three each, with their line ends) come to
// at most this many bytes in a run, however large the reports were.
constexpr int64_t kMaxUnansweredReportBytes = kMaxUnansweredReports * (3 * kMaxUnansweredReportLineBytes + 2);

// ---- Text icons ----

// Bytes of the text icon list: one file name a line, for icons numbered
// below 10,000. The editor writes a few hundred kilobytes at most.
constexpr int64_t kMaxIconListBytes = int64_t{4} << 20;

// ---- Ceilings a run may lower ----

// The tests of these ceilings run Game on games of some megabytes against
// lowered values, where the values above would take gigabytes of a machine
// that other work shares. ENGINE_LOWER_CEILINGS, read from the environment
// once as the engine starts (base/lowered_ceilings.h), lowers those it names
// for that run; it cannot raise one. Without it each is the constant above;
// the code that keeps one of them asks for its value in force.
enum class LowerableCeiling {
    HeldImageBytes,  // kMaxHeldImageBytes
    HeldSoundBytes,  // kMaxHeldSoundBytes
    SaveBodyBytes,   // kMaxSaveBodyBytes
    StringBytes,     // kMaxStringBytes
};
constexpr int64_t kLowerableCeilings[] = {kMaxHeldImageBytes, kMaxHeldSoundBytes, kMaxSaveBodyBytes,
                                          kMaxStringBytes};

// The value each is lowered to, 0 where it is not. Set once as the engine
// starts, before the threads that read some of them (the mixer, the
// download) run. Kept here with the call that reads it, so that every folder,
// the platform too, reads it without reaching a folder above its own.
inline std::atomic<int64_t> LoweredCeilings[std::size(kLowerableCeilings)];

inline int64_t CeilingInForce(LowerableCeiling ceiling) {
    const size_t index = static_cast<size_t>(ceiling);
    const int64_t lowered = LoweredCeilings[index].load(std::memory_order_relaxed);
    return lowered > 0 && lowered < kLowerableCeilings[index] ? lowered : kLowerableCeilings[index];
}
