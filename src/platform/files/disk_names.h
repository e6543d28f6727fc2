// How the names on disk read as the names a game gives. A game names its
// files in UTF-8 text, and on disk a name stands in UTF-8, or in the game's
// code page (CP932 for a Japanese game) where a game made on a system that
// stores names in the code page was unpacked by a tool that kept the
// archive's bytes. A lookup takes a name as it stands first and its reading
// in the code page after; bytes that are text in neither match no name.
// A name may also stand in a form an unpacker made of those bytes, or of a
// name stored in UTF-8 (FormedName): as Info-ZIP's unzip leaves it, or as a
// reader of CP437 does. A name the engine makes stands as the game's own
// names do where that form gives it back (NewNameOnDisk).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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
// is likewise one name where the disk holds it whole, and so is a name in
// UTF-8 where a reader of CP437 wrote that byte as "\" ("ソ" as "â\").
void UseSlashSeparators(std::string& path, int codePage,
                        const std::function<bool(std::string_view)>& standsOnDisk = nullptr);

// How the names of a game stand on disk, as the names beneath its folder and
// the names it gives show it (fil.h keeps it): in the code page; in a form an
// unpacker made of the code page's bytes, or of a name stored in UTF-8
// (FormedName); in UTF-8; or none shown (all in ASCII, only names that stand
// in more than one form, or no form shown by more names than every other).
// In UTF-8 and where none is shown they are read as UTF-8 first.
enum class GameNameForm { NotShown, CodePage, Unzipped, Utf8, UnzippedUtf8, Cp437, Cp437Utf8 };

// The forms unpackers make of the name a zip stores, looked for after the
// name as it stands and its reading in the code page:
// - Unzipped: Info-ZIP's unzip (Debian's, run without options) on a name a
//   Windows archiver stored in the code page, marked as made on a FAT system
//   and without the UTF-8 flag, as Windows' own zip and most archivers do: it
//   takes the bytes for the DOS code page 850 and writes them as Latin-1
//   ("村", CP932 91 BA, stands on disk as E6 A6), and leaves out the byte 98,
//   which becomes no printable byte. On the systems that write the East Asian
//   code pages (932, 936, 949, 950) the archivers store names in the game's
//   own code page; a Western system stores them in code page 850, which unzip
//   turns into the Latin-1 that the reading in 1252 already finds, so those
//   code pages have no such form.
// - UnzippedUtf8: the same unzip on a name stored in UTF-8 with the UTF-8
//   flag on an entry made on FAT (as .NET's zip writer and the packers built
//   on it write): it runs the UTF-8 bytes through the same table ("勇者", E5
//   8B 87 E8 80 85, stands as D5 EF E7 DE C7 E0).
// - Cp437, Cp437Utf8: a reader that takes a name without the UTF-8 flag as
//   CP437, as the zip format has it (Python's zipfile, the unpackers built on
//   libzip), and writes what it read in UTF-8: of the code page's bytes from
//   a Windows archiver ("ソ", 83 5C, as "â\", C3 A2 5C), or of the UTF-8
//   bytes Info-ZIP's zip stores on Linux without the flag. Nothing is lost:
//   each byte 80 to FF has a character of its own.
// unzip's table folds several bytes into one, so its forms are made from the
// name a game asks for and compared with the names on disk; a name on disk
// reads back through them only where a list needs its text (NamesBack).
struct FormedName {
    std::string bytes;
    // Per byte: 1 for an ASCII letter of the name itself, which may stand in
    // another letter case; 0 for a byte the unpacker made or one of a
    // character of two, which stands as it is ("ア" ends in the byte of "A",
    // "ヂ" in "a").
    std::string caseBlind;
};
// False when the name has no such form: an ASCII name (it stands as it is),
// a code page without one, or a character the code page does not hold.
bool FormedNameOf(GameNameForm form, std::string_view name, int codePage, FormedName* formed);
// Whether a name on disk is the form, the name's own ASCII letters in any case.
bool StandsAs(std::string_view diskName, const FormedName& formed);

using UnzippedName = FormedName;
// FormedNameOf and StandsAs for unzip's form of the code page.
bool UnzippedNameOf(std::string_view name, int codePage, UnzippedName* form);
bool StandsAsUnzipped(std::string_view diskName, const UnzippedName& form);

// The names a name on disk reads back as through one form (any of
// GameNameForm but NotShown): 0 when there is none, 1 when there is one, 2
// when there are more, and *text the one listed (UTF-8): the only one, or of
// several the one of fewest bytes unzip left out, then of the characters most
// names hold (ASCII, kana, "ー" and the first level of kanji where the code
// page is 932; every character of another code page), then the first in the
// order of the bytes it was read from. A name of several readings comes from
// bytes unzip's table folds together ("村" and "損" both stand as E6 A6) or
// from a byte it left out. An ASCII name reads as itself in every form.
// Through unzip's form of the code page an ASCII byte is read as itself,
// although the table turns a few half-width katakana into ASCII too ("ﾜ" into
// "_"), and a byte it left out (98, of "録") is not put back: such names read
// back as the name of their form without them. Through its form of UTF-8,
// where the byte 98 is one of every character's last bytes, it is put back,
// and only names of the code page's characters count (*text may hold others
// where none of them reads so). No reading back through unzip's forms holds a
// character of private use (a code page's user-defined area) or a separator.
int NamesBack(GameNameForm form, std::string_view diskName, int codePage, std::string* text);
// NamesBack for unzip's form of the code page, *name set only where one name reads back.
int UnzippedNamesBack(std::string_view diskName, int codePage, std::string* name);

// What one name on disk shows of how the game's names stand: a form only
// where no other form could have made its bytes, NotShown for ASCII and for
// a name that could stand in more than one form ("村" as unzip leaves it, E6
// A6, is "讎" in CP932) or that the engine makes so (MadeWhereUnzipped).
// Which names show what: docs/names.md, "Folder lists".
GameNameForm FormShownByName(std::string_view diskName, int codePage);
// Whether the engine, where a game's names stand as unzip left them, names
// a new file of this text with these bytes in the code page (NewNameOnDisk:
// where no form of unzip gives the name back): such a name on disk is no
// sign that the game's names stand in the code page, and it must not turn
// the form the engine made it in into another on the next start.
bool MadeWhereUnzipped(std::string_view diskName, std::string_view text, int codePage);

// The names of one part of a game folder that show each form, by
// GameNameForm (NotShown's place unused).
struct NameFormCount {
    int64_t shown[7] = {};
};
// Counts what a name shows (FormShownByName).
void CountNameForm(NameFormCount* count, std::string_view diskName, int codePage);
// The form that more of the names counted show than each other form;
// NotShown where no form is shown by more than every other, none included,
// so that one file copied or unpacked in does not outweigh the game's own.
GameNameForm FormShownByMore(const NameFormCount& count);
// The form that two of the game's names found by a lookup show together: an
// unpacker's form where either shows one (of two, the later in GameNameForm's
// order), else the code page where either shows it, else NotShown. Only an unpacker
// makes its form, and the engine makes it only where the game's names stand
// so; the engine makes names in the code page also where they stand as unzip
// left them, where no form of unzip gives a name back.
GameNameForm JoinedNameForm(GameNameForm shownSoFar, GameNameForm shownByName);

// A name on disk as the game named it, decided by how the game's names
// stand, never by the bytes of the one name, as many read both ways ("ﾕｷ"
// kept in CP932, D5 B7, is "շ" in UTF-8): in the game's form first, then
// UTF-8, then the code page, in the order docs/names.md, "Folder lists" gives.
// Empty where no reading is left, or where the reading holds a character of
// private use (the code page's user-defined area). ASCII reads as it stands.
std::string ListedName(std::string_view diskName, int codePage, GameNameForm form);

// The names of one folder as a lookup finds them (fil.h), and as a list gives
// them: made once per scan of the folder, the readings in the code page when
// first needed and again when the code page changes.
class FolderNames {
  public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    FolderNames() = default;
    // The names as they stand on disk, in byte order: where several match a
    // name alike, the first in this order is found.
    explicit FolderNames(std::vector<std::string> names);
    const std::vector<std::string>& Names() const { return names_; }

    // The name a lookup of a name finds: the name itself, else the first
    // that differs only in letter case, else the first whose reading in the
    // code page is it in any letter case, else the one that stands in an
    // unpacker's form of it (FormedName), in the order GameNameForm names
    // them, else the first that does but for the letter case of the name's
    // own ASCII letters; kNone. Of names that differ only in letter case the
    // first kMaxNamesOfOneCase are looked through. *shown tells the form a
    // name found by its reading or an unpacker's form shows, as a lookup
    // notes it: CodePage (but for a name the engine makes so where the names
    // stand as unzip left them, MadeWhereUnzipped), the unpacker's form, else
    // NotShown.
    size_t Find(std::string_view name, int codePage, GameNameForm* shown = nullptr);
    // The names that a name matches as it stands or as read in the code
    // page, in any letter case, in the order of each: for a find of a name
    // that holds no wildcard.
    std::vector<size_t> Matching(std::string_view name, int codePage);
    // The reading of name i in the code page; empty where it reads as it
    // stands or is no text of the code page.
    const std::string& Reading(size_t i, int codePage);

    // One name for every name on disk, in their order, each a name by which
    // a lookup finds that one: read the way the game's names stand (as
    // ListedName reads them), else in another form, a reading of private use
    // last; where none finds it, the name as it stands on disk, which finds
    // it wherever a name can (not one that holds a "\" the opener takes as a
    // separator, as no name a game ships holds).
    std::vector<std::string> Listed(int codePage, GameNameForm form);

  private:
    void indexNames();
    void readIn(int codePage);
    // The name itself among the names that differ from it only in letter
    // case (the first kMaxNamesOfOneCase of them), else the first of those
    // that fits; kNone.
    size_t sameInAnyCase(std::string_view name, const std::function<bool(size_t)>& fits);
    bool finds(const std::string& text, size_t i, int codePage);

    std::vector<std::string> names_;
    // The first name of each form with its ASCII letters lowered, from which
    // each name leads to the next of the same form (kNone after the last), so
    // that a lookup is a hash look, not a pass over the names: made when a
    // lookup first needs them.
    bool indexed_ = false;
    std::unordered_map<std::string, size_t> byName_;
    std::vector<size_t> nextByName_;
    int readingCodePage_ = -1;  // none made
    std::vector<std::string> readings_;
    std::unordered_map<std::string, size_t> byReading_;
    std::vector<size_t> nextByReading_;
};

// FolderNames(diskNames).Listed: each name of one folder in their order.
std::vector<std::string> FolderNamesAsText(const std::vector<std::string>& diskNames, int codePage,
                                           GameNameForm form);

// The bytes a name the engine makes anew takes on disk, so that ListedName
// gives it back: of the forms ListedName reads, in its order (the game's own
// form first: its bytes in the code page, or the form an unpacker leaves of
// them), the first that reads back as the name, and as no other name, and
// that the opener takes as one name; else the name as given, in UTF-8 (a character the code page
// lacks, in a game whose names stand in the code page, where its UTF-8 reads
// there).
std::string NewNameOnDisk(std::string_view name, int codePage, GameNameForm form);
