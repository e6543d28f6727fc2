// How the names on disk read as the names a game gives, which are UTF-8 text:
// as they stand, in the game's code page, or in a form an unpacker made of them
// (FormedName). The rules: docs/names.md.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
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

// Turns the "\" that separate the names of a path into "/". In a name that is
// not UTF-8 (in the code page, or as unzip left it) the byte of "\" may end a
// character ("ソ" in CP932) and belongs to it, as it does in a CP437 reader's
// UTF-8 ("ソ" as "â\"). A name that reads both ways is read whole only where
// standsOnDisk, given the path up to it, says the disk holds it so.
void UseSlashSeparators(std::string& path, int codePage,
                        const std::function<bool(std::string_view)>& standsOnDisk = nullptr);

// How the names of a game stand on disk (fil.h keeps it; docs/names.md, "Folder
// lists", says how it is decided). Where they stand in UTF-8 or show nothing
// they are read as UTF-8 first.
enum class GameNameForm {
    NotShown,
    CodePage,
    Unzipped,
    Utf8,
    UnzippedUtf8,
    Cp437,
    Cp437Utf8,
    Oem,
    OemCp437,
    Count  // how many there are
};
inline constexpr size_t kGameNameForms = static_cast<size_t>(GameNameForm::Count);

// The forms unpackers leave of the name a zip stores (docs/names.md,
// "Forms"), looked for after the name as it stands and its reading in the
// code page: Unzipped and UnzippedUtf8, Info-ZIP's unzip on a name stored in
// the code page (or, for a code page of one byte per character but 1252, in
// its DOS code page) or in UTF-8, which runs the bytes through DOS code page
// 850; Cp437 and Cp437Utf8, a reader of CP437 that writes UTF-8 and loses
// nothing; Oem, the name stored in the DOS code page Windows pairs with the
// code page (OemPagesOf), and OemCp437, that read as CP437. unzip's table
// folds several bytes into one, so a form is made from the name asked for
// and compared with the names on disk; reading a disk name back (NamesBack)
// is only for lists.
struct FormedName {
    std::string bytes;
    // Whether a byte of the name was left out on the way (unzip's 98): such a
    // form is taken only where its bytes read as no other name, or where the
    // game's names stand in it (FolderNames::Find).
    bool lostBytes = false;
    // Whether a character of the name came out as ASCII alone (unzip writes
    // the half-width "ﾜ" as "_", and UTF-8's "ü", C3 BC, as "++"): like a
    // lost byte, the form may be that of another name.
    bool turnedAscii = false;
    // Per byte: 1 for an ASCII letter of the name itself, which may stand in
    // another letter case; 0 for a byte the unpacker made or one of a character
    // of two ("ア" ends in the byte of "A").
    std::string caseBlind;
};
// False when the name has no such form: an ASCII name (it stands as it is),
// a code page without one, or a character the code page does not hold.
bool FormedNameOf(GameNameForm form, std::string_view name, int codePage, FormedName* formed);
// Whether a name on disk is the form, the name's own ASCII letters in any case.
bool StandsAs(std::string_view diskName, const FormedName& formed);

// The DOS code pages Windows stores names in on a system of this code page,
// the usual one first (1252: 850, then 437 as in the USA); none where they
// are the code page itself (932, 936, 949, 950) or unknown.
std::span<const int> OemPagesOf(int codePage);

// The names a name on disk reads back as through one form (not NotShown): 0 for
// none, 1, or 2 for more, and *text the one listed (UTF-8): of several, the one
// of fewest bytes unzip left out, then of the characters most names hold, then
// the first in byte order. An ASCII name reads as itself; no reading holds a
// character of private use or a separator. Which names come back how:
// docs/names.md, "The names `unzip` leaves".
int NamesBack(GameNameForm form, std::string_view diskName, int codePage, std::string* text);
// What one name on disk shows of how the game's names stand: a form only
// where no other form could have made its bytes, NotShown for ASCII and for
// a name that could stand in more than one form ("村" as unzip leaves it, E6
// A6, is "讎" in CP932) or that the engine makes so (MadeWhereUnzipped).
// Which names show what: docs/names.md, "Folder lists".
GameNameForm FormShownByName(std::string_view diskName, int codePage);
// Whether the engine, where a game's names stand as unzip left them, would name
// a new file of this text with these bytes in the code page (NewNameOnDisk).
// Such a name shows no form, so that the engine's own files never turn the form
// on the next start.
bool MadeWhereUnzipped(std::string_view diskName, std::string_view text, int codePage);

// The names of one part of a game folder that show each form, by
// GameNameForm (NotShown's place unused).
struct NameFormCount {
    int64_t shown[kGameNameForms] = {};
};
// Counts what a name shows (FormShownByName).
void CountNameForm(NameFormCount* count, std::string_view diskName, int codePage);
// The form that more of the names counted show than each other form;
// NotShown where no form is shown by more than every other, none included,
// so that one file copied or unpacked in does not outweigh the game's own.
GameNameForm FormShownByMore(const NameFormCount& count);
// The form that two of the game's names found by a lookup show together: an
// unpacker's form where either shows one (of two, the later in GameNameForm's
// order), else the code page where either shows it, else NotShown.
GameNameForm JoinedNameForm(GameNameForm shownSoFar, GameNameForm shownByName);

// A name on disk as the game named it, read by how the game's names stand,
// never by the bytes of the one name (docs/names.md, "Folder lists"). Empty
// where no reading is left, or where it holds a character of private use. ASCII
// reads as it stands.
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

    // The name a lookup finds: the name itself, else the first that differs
    // only in letter case (of the first kMaxNamesOfOneCase), else one in the
    // name's other forms (its reading in the code page, an unpacker's), the
    // form the game's names stand in (form) first, else one that is it once
    // both are composed (ComposedText: as stored, or read as CP437); kNone.
    // A name on disk is never found by a name it does not read as: not
    // through a form after the game's own where that form reads it as another
    // name, not through the DOS code page's form where the code page reads it
    // as another name of letters (a name the game could mean), but where no
    // form stands and it alone stands so (askedInDosPageAlone); where no form
    // stands, not through an unpacker's form where it is a name of letters in
    // UTF-8; and not through a form that lost a byte or turned a character
    // into ASCII, but where the game's names stand in that form, or stand in
    // another and the bytes read as no name of ASCII, UTF-8 or the code page. *shown gets the form the name found shows: CodePage (but not
    // for one MadeWhereUnzipped), the unpacker's form, else NotShown, also
    // where the name stands in two forms.
    size_t Find(std::string_view name, int codePage, GameNameForm form = GameNameForm::NotShown,
                GameNameForm* shown = nullptr);
    // The names that a name matches as it stands, in any letter case, in
    // their order: with the one Find gives, what a find of a name that holds
    // no wildcard gives. No other reading matches: a name that reads as the
    // name given but that Find leaves (to another name, or as the game's own
    // form reads it as another) is no file the game opens by it.
    std::vector<size_t> Matching(std::string_view name);
    // The reading of name i in the code page; empty where it reads as it
    // stands or is no text of the code page.
    const std::string& Reading(size_t i, int codePage);

    // One name for every name on disk, in their order, each one by which a
    // lookup finds it: the name the game gave it (namedByGame, which may be
    // empty or give null) where that finds it, else read as ListedName reads,
    // else in another form, a reading of private use last, each composed
    // where that finds it; where none finds it, the name as it stands on disk.
    using NamedByGame = std::function<const std::string*(const std::string& diskName)>;
    std::vector<std::string> Listed(int codePage, GameNameForm form, const NamedByGame& namedByGame = nullptr);
    // The one of name i.
    std::string ListedAt(size_t i, int codePage, GameNameForm form, const NamedByGame& namedByGame = nullptr);
    // Every name that finds name i, as it stands and as each reading gives
    // it (composed too): what a file search matches.
    std::vector<std::string> NamesFinding(size_t i, int codePage, GameNameForm form);

  private:
    void indexNames();
    void readIn(int codePage);
    // The name itself among the names that differ from it only in letter
    // case (the first kMaxNamesOfOneCase of them), else the first of those
    // that fits; kNone.
    size_t sameInAnyCase(std::string_view name, const std::function<bool(size_t)>& fits);
    bool finds(const std::string& text, size_t i, int codePage, GameNameForm form);
    // Whether name i is a form of the name in the reading given.
    bool readsAs(size_t i, GameNameForm reading, std::string_view name, int codePage);
    // Whether name i, found by a name through a reading, reads as another
    // name in a reading that comes first (Find).
    bool claimedByAnother(size_t i, GameNameForm reading, std::string_view name, int codePage, GameNameForm form);
    // Whether, where no form stands, the game asks for a name of letters that
    // stands on disk neither in the code page nor decomposed, and in the DOS
    // code pages as name i alone.
    bool askedInDosPageAlone(size_t i, std::string_view name, int codePage);
    // The name in one reading, none claimed by another name.
    size_t findInForm(std::string_view name, int codePage, GameNameForm reading, GameNameForm form);
    void composeNames();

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
    // Of the names that differ from their text composed, the first by that
    // text (and by that of their reading as CP437), lowered: made when a
    // lookup first misses otherwise.
    bool composed_ = false;
    std::unordered_map<std::string, size_t> byComposed_;
};

// Whether Windows allows a name listed as text for a name on disk: none of its
// characters a control character (01 to 1F) or one of <>:"/?*, nor a "\" or
// "|" where the name on disk holds that byte as a character of its own, not
// as the second byte of one of the code page ("崍\", CP932's "蟠構" read as
// UTF-8, is allowed). A game made for Windows never sees another.
bool WindowsAllowsName(std::string_view listed, std::string_view diskName, int codePage);

// FolderNames(diskNames).Listed: each name of one folder in their order.
std::vector<std::string> FolderNamesAsText(const std::vector<std::string>& diskNames, int codePage,
                                           GameNameForm form,
                                           const FolderNames::NamedByGame& namedByGame = nullptr);

// The bytes a name the engine makes anew takes on disk, so that ListedName
// gives it back as this name and no other and the opener takes it as one name:
// the first such of the forms ListedName reads, in its order; else the name as
// given, in UTF-8.
std::string NewNameOnDisk(std::string_view name, int codePage, GameNameForm form);
