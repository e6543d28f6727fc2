// The demo game that scripts/play writes and plays when it is given no game
// folder: a small tour of what the engine plays, made only of our own data,
// generated images and generated sounds.
#pragma once

#include <cstdint>
#include <string>

// What the tour's script keeps, and where its people stand (in tiles), for
// the test that plays it.
struct DemoTile {
    int32_t x, y;
};
constexpr DemoTile kDemoStart{10, 9};
constexpr DemoTile kDemoGreeter{8, 6};   // a message with a choice
constexpr DemoTile kDemoBell{12, 9};     // rings when walked against
constexpr DemoTile kDemoScribe{16, 8};   // saves to slot 1
constexpr DemoTile kDemoTablet{17, 9};   // loads the damaged slot 2
constexpr DemoTile kDemoReader{16, 10};  // loads slot 1
constexpr DemoTile kDemoCourier{14, 11};
constexpr int32_t kDemoSaveSlot = 1;
constexpr int32_t kDemoDamagedSlot = 2;
// Normal variables.
constexpr int32_t kDemoAnswer = 2;           // the greeter's choice: 1 the text picture, 2 the chime
constexpr int32_t kDemoSaves = 3;            // saves made; part of the save
constexpr int32_t kDemoAfterSave = 4;        // set just after the save, so a load clears it
constexpr int32_t kDemoRefusals = 5;         // loads of the damaged slot refused
constexpr int32_t kDemoLoadTries = 6;        // set just before the load, so only a failed load keeps it
constexpr int32_t kDemoLetters = 7;          // letters the courier brought
constexpr int32_t kDemoEnglish = 8;          // 1 when the tour speaks English, 0 Japanese
constexpr int32_t kDemoRowsShown = 9;        // rows of the courier's letter made for the window so far
constexpr int32_t kDemoCharacterWidth = 10;  // while the letter is cut into rows: one character's width
constexpr int32_t kDemoCharacterKind = 11;   // and what it is: 0 a space, 1 part of a word, 2 other
constexpr int32_t kDemoHttpStatus = 12;      // the status of the server's answer when no letter came
// The courier's letter as the window shows it: rows of at most this many
// columns (a wide character takes two), cut between words, at most this many
// rows.
constexpr int32_t kDemoLetterColumns = 44;
constexpr int32_t kDemoLetterLines = 4;
constexpr int32_t kDemoTextPicture = 10;
// The bell's graphic: a tile of the base tile image, drawn in this colour.
constexpr int32_t kBellTile = 5;
constexpr uint32_t kBellColour = 0xFFE1AF32u;

// True for an http or https address on this machine (localhost, 127.x.x.x or
// [::1]) that names a file: the only kind the demo downloads from.
bool IsLocalDownloadAddress(const std::string& address);

// Writes the whole game into the folder (ending in "/"), removing the letter
// an earlier run downloaded. With a download address (one that
// IsLocalDownloadAddress accepts), the courier fetches that file into the
// game's "Download/" folder and reads it out, or says why nothing came;
// without one the game holds no download command and never reaches the network.
void WriteDemoGame(const std::string& folder, const std::string& downloadAddress = "");
