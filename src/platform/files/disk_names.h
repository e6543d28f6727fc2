// How the names on disk read as the names a game gives. A game names its
// files in UTF-8 text, and on disk a name stands in UTF-8, or in the game's
// code page (CP932 for a Japanese game) where a game made on a system that
// stores names in the code page was unpacked by a tool that kept the
// archive's bytes. A lookup takes a name as it stands first and its reading
// in the code page after; bytes that are text in neither match no name.
// A name may also stand in the form Info-ZIP's unzip gives the code page's
// bytes (UnzippedName). A name the engine makes stands as the game's own
// names do where that form gives it back (NewNameOnDisk).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A name on disk read in the code page, as UTF-8; an ASCII name reads as it
// stands. False when a byte of it belongs to no character of the code page.
bool ReadDiskName(std::string_view name, int codePage, std::string* reading);

// The name as text: as it stands when that is UTF-8, else its reading in the
// code page; false when it is text in neither.
bool DiskNameAsText(std::string_view name, int codePage, std::string* text);

// Turns the "\" that separate the names of a path into "/". A name on disk
// in the code page may hold the byte of "\" as the second byte of a
// character ("ソ" in CP932): in a name that is not UTF-8 such a byte belongs
// to its character. A path the game gives is UTF-8, where every "\" is one.
// Some names read both ways ("ﾝ表", 0xDD 0x95 0x5C in CP932, is "ݕ\" in
// UTF-8): standsOnDisk, given the path up to such a name, tells whether the
// disk holds it whole; without it, or when it does not, it is read as UTF-8.
// A name unzip left keeps that byte after whatever unzip made of the first
// ("十", 8F 5C, stands as C5 5C, and C5 starts no character of two): a name
// that is not UTF-8 and holds a "\" the code page would take as a separator
// is likewise one name where the disk holds it whole.
void UseSlashSeparators(std::string& path, int codePage,
                        const std::function<bool(std::string_view)>& standsOnDisk = nullptr);

// The name as Info-ZIP's unzip (Debian's, run without options) leaves it
// when a Windows archiver stored it in the code page, marked as made on a FAT
// system and without the UTF-8 flag, as Windows' own zip and most archivers
// do: unzip takes such bytes for the DOS code page 850 and writes them as
// Latin-1 ("村", CP932 91 BA, stands on disk as E6 A6), and leaves out the
// byte 98, which becomes no printable byte. Its table folds several bytes
// into one, so this form is made from the name a game asks for and compared
// with the names on disk; a name on disk is never read back through it. On
// the systems that write the East Asian code pages (932, 936, 949, 950) the
// archivers store names in the game's own code page; a Western system stores
// them in code page 850, which unzip turns into the Latin-1 that the reading
// in 1252 already finds, so those code pages have no such form.
struct UnzippedName {
    std::string bytes;
    // Per byte: 1 for an ASCII letter of the name itself, which may stand in
    // another letter case; 0 for a byte unzip made or one of a character of
    // two, which stands as it is ("ア" ends in the byte of "A", "ヂ" in "a").
    std::string caseBlind;
};
// False when the name has no such form: an ASCII name (it stands as it is),
// a code page without one, or a character the code page does not hold.
bool UnzippedNameOf(std::string_view name, int codePage, UnzippedName* form);
// Whether a name on disk is the form, the name's own ASCII letters in any case.
bool StandsAsUnzipped(std::string_view diskName, const UnzippedName& form);

// The names of the code page that unzip leaves as a name on disk, read back
// from the form: 0 when there is none, 1 when there is one (*name, UTF-8),
// 2 when there are more (bytes its table folds together: "村" and "損" both
// stand as E6 A6). An ASCII byte is read as itself, although the table turns
// a few half-width katakana into ASCII too ("ﾜ" into "_"), and a byte unzip
// left out (98, of "録") is not put back: such names read back as the name
// of their form without them, or as none.
int UnzippedNamesBack(std::string_view diskName, int codePage, std::string* name);

// How the names of a game stand on disk, as the names beneath its folder and
// the names it gives show it (fil.h keeps it): in the code page, in the form
// unzip leaves, in UTF-8, or none shown (all in ASCII, only names that stand
// in more than one form, or no form shown by more names than every other).
// In UTF-8 and where none is shown they are read as UTF-8 first.
enum class GameNameForm { NotShown, CodePage, Unzipped, Utf8 };

// What one name on disk shows of how the game's names stand: CodePage where
// its bytes are text of the code page (its user-defined area included) and
// hold a byte that unzip never writes, so that they are no name unzip left,
// whole or with a byte left out; Unzipped where they are what unzip leaves of
// some name of the code page and no text of the code page; Utf8 where they
// are UTF-8 text that reads in no other form and that the engine would not
// make so in a game of another form (where that form lacks the name);
// NotShown for a name in ASCII and one that could stand in more than one
// form. Many names could ("村" as unzip leaves it, E6 A6, is "讎" in
// CP932; "ﾃｷ" kept in CP932, C3 B7, is "÷" in UTF-8, and "マップ", 83 7D 83
// 62 83 76, is what unzip leaves of three kanji); most that hold a kanji or
// hiragana kept in the code page, or a "ー" as unzip leaves it, could not.
// A name in the code page that the engine makes so where the game's names
// stand as unzip left them (MadeWhereUnzipped) shows nothing either. A code
// page without unzip's form (UnzippedName) has no Unzipped names, and each
// name there that is text of the code page and no UTF-8 shows it.
GameNameForm FormShownByName(std::string_view diskName, int codePage);
// Whether the engine, where a game's names stand as unzip left them, names
// a new file of this text with these bytes in the code page (NewNameOnDisk:
// where no form of unzip gives the name back): such a name on disk is no
// sign that the game's names stand in the code page, and it must not turn
// the form the engine made it in into another on the next start.
bool MadeWhereUnzipped(std::string_view diskName, std::string_view text, int codePage);

// The names of one part of a game folder that show each form.
struct NameFormCount {
    int64_t codePage = 0;
    int64_t unzipped = 0;
    int64_t utf8 = 0;
};
// Counts what a name shows (FormShownByName).
void CountNameForm(NameFormCount* count, std::string_view diskName, int codePage);
// The form that more of the names counted show than each other form;
// NotShown where no form is shown by more than every other, none included.
// A game unpacked by unzip may hold names in the code page (one the engine
// made where unzip's form gives its name no way back, a file copied in from
// elsewhere), a game kept in the code page names in unzip's form (a file
// unpacked into it, a Western name as unzip leaves it, "Müller" as FC in
// place of "ü") and a game in UTF-8 a file kept in the code page: one such
// name does not outweigh the game's own.
GameNameForm FormShownByMore(const NameFormCount& count);
// The form that two of the game's names found by a lookup show together:
// unzip's where either shows it, else the code page where either shows it,
// else NotShown. Only unzip makes its form, and the engine makes it only
// where the game's names stand so; the engine makes names in the code page
// also where they stand as unzip left them, where no form of unzip gives a
// name back.
GameNameForm JoinedNameForm(GameNameForm shownSoFar, GameNameForm shownByName);

// A name on disk as the game named it, decided by how the game's names stand,
// never by the bytes of the one name: many read both ways ("ﾕｷ" kept in
// CP932, D5 B7, is "շ" in UTF-8; "星" as unzip leaves it, C9 BB, is "ɻ"). In a
// game whose names stand in the code page it is the name's reading there,
// else the name as it stands where that is UTF-8. In a game whose names stand
// as unzip left them it is the one name of the code page that leaves it, else
// the name as it stands where that is UTF-8, else its reading in the code
// page. In a game whose names showed neither it is the name as it stands where
// that is UTF-8, else its reading in the code page. A reading that holds a
// character of private use (the code page's user-defined area) is none: no
// name a game ships holds one. Empty where no reading is left. An ASCII name
// reads as it stands.
std::string ListedName(std::string_view diskName, int codePage, GameNameForm form);
// ListedName of each name of one folder, in their order.
std::vector<std::string> FolderNamesAsText(const std::vector<std::string>& diskNames, int codePage,
                                           GameNameForm form);

// The bytes a name the engine makes anew takes on disk, so that ListedName
// gives it back: of the forms ListedName reads, in its order (the game's own
// form first: its bytes in the code page, or the form unzip leaves of them),
// the first that reads back as the name and that the opener takes as one
// name; else the name as given, in UTF-8 (a character the code page lacks,
// in a game whose names stand in the code page, where its UTF-8 reads there).
std::string NewNameOnDisk(std::string_view name, int codePage, GameNameForm form);
