// Every reader of a game's bytes meets mutated copies of files the writers
// make: databases, CSV, save files, text, images, sounds, MIDI, movies and bitmap fonts
// (the data files and archives have theirs beside their other damage tests). Whatever the bytes, the reader
// accepts or refuses them within its contract and never reads or writes outside its buffers (the sanitizer
// build checks that part). scripts/test runs these longer under the
// sanitizers; see support/fuzz_driver.h for the rounds.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "data/data_test_fixture.h"
#include "fuzz/found_inputs.h"
#include "platform/audio/midi_file.h"
#include "platform/audio/sound_decoder.h"
#include "platform/graphics/fnt.h"
#include "platform/images/img.h"
#include "platform/images/movie_decoder.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "save/save_game.h"
#include "save/save_slot_file.h"
#include "screen/pictures/picture_show.h"
#include "support/database_writer.h"
#include "support/fixture_files.h"
#include "support/font_writer.h"
#include "support/fuzz_driver.h"
#include "support/game_harness.h"
#include "support/headless_platform.h"
#include "support/image_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

class GameBytesFuzz : public DataFileTest {
  protected:
    // Writes the input as the one file the reader under test opens.
    std::string Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
        return WriteData(relative, bytes);
    }
    void TearDown() override { platform::Headless_ClearMessageBoxes(); }
};

}  // namespace

TEST_F(GameBytesFuzz, DatabasesAndCsv) {
    testing::internal::CaptureStderr();
    DbFileContents contents;
    contents.types.push_back(MakeDbType("Hero", {{"Name", 2, 0}, {"HP", 1, 100}, {"MP", 1, 5}}, 3));
    contents.types.push_back(MakeDbType("Item", {{"Price", 1, 10}}, 2));
    const std::vector<uint8_t> dat = MakeDatabaseDat(contents);
    const std::vector<uint8_t> project = MakeDatabaseProject(contents);
    Put("BasicData/DataBase.project", project);
    RunFuzzTarget("database-dat", {{dat, 20}}, 200, [&](const std::vector<uint8_t>& b) {
        Put("BasicData/DataBase.dat", b);
        Database db;
        db.LoadFiles("BasicData/DataBase");
        platform::Headless_ClearMessageBoxes();
    });
    Put("BasicData/DataBase.dat", dat);
    RunFuzzTarget("database-project", {{project, 0}}, 200, [&](const std::vector<uint8_t>& b) {
        Put("BasicData/DataBase.project", b);
        Database db;
        db.LoadFiles("BasicData/DataBase");
        platform::Headless_ClearMessageBoxes();
    });
    Put("BasicData/DataBase.project", project);
    Database db;
    ASSERT_EQ(db.LoadFiles("BasicData/DataBase"), 1);
    const std::string csv = "Name,HP,MP\n\"a, \"\"b\"\"\",1,2\nc,3,4\n\xEF\xBB\xBF x,\"multi\nline\",5\n";
    RunFuzzTarget("csv", {{std::vector<uint8_t>(csv.begin(), csv.end()), 0}}, 300,
                  [&](const std::vector<uint8_t>& b) {
                      folder_.Write("in.csv", b);
                      const int32_t rows = db.ImportCsv("in.csv", 0, 1, 50, false);
                      EXPECT_GE(rows, 0);
                      EXPECT_LE(rows, 50);
                      db.ImportCsv("in.csv", 0, 1, 50, true);
                      EXPECT_EQ(db.DataCount(0), 3);
                  });
    testing::internal::GetCapturedStderr();
}

TEST_F(GameBytesFuzz, TextEncodings) {
    const std::string utf8 = "こんにちは, \\v[1] <C>\r\nline";
    const std::string sjis = Utf8ToCodePage(utf8.c_str(), "jpn_jpn.932");
    RunFuzzTarget("text",
                  {{std::vector<uint8_t>(utf8.begin(), utf8.end()), 0},
                   {std::vector<uint8_t>(sjis.begin(), sjis.end()), 0}},
                  2000, [&](const std::vector<uint8_t>& b) {
                      const std::string text(b.begin(), std::find(b.begin(), b.end(), uint8_t{0}));
                      const std::string converted = CodePageToUtf8(text.c_str(), "jpn_jpn.932");
                      if (IsValidUtf8(text.c_str())) Utf8ToWide(text.c_str());
                      EXPECT_TRUE(IsValidUtf8(converted.c_str()));
                  });
}

TEST_F(GameBytesFuzz, Images) {
    const std::vector<uint32_t> pixels = SolidPixels(6, 5, 0x80FF4020);
    std::vector<FuzzSeed> seeds = {{MakeTga(6, 5, pixels, true), 0},
                                   {MakeTga(6, 5, pixels, true, true), 0},
                                   {MakeGreyAlphaTga(6, 5, pixels, true, false), 0},
                                   {MakeBmp(6, 5, pixels), 0},
                                   {MakeTiff(6, 5, pixels), 0}};
    // Interlaced 16-bit grey with alpha and a gamma to bring to the screen's.
    std::vector<uint16_t> greyAlpha;
    for (int i = 0; i < 6 * 5; ++i)
        greyAlpha.insert(greyAlpha.end(),
                         {static_cast<uint16_t>(i * 2011), static_cast<uint16_t>(65535 - i * 97)});
    seeds.push_back({MakePng(6, 5, 2, 16, greyAlpha, true, PngGamma::Linear), 0});
    const KitHandle image = Img_MakeImage(6, 5);
    const std::string png = folder_ / "seed.png";
    if (Img_SaveImagePng(image, png.c_str()) == 0) {
        std::ifstream in(png, std::ios::binary);
        seeds.push_back({std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), 0});
    }
    Sys_DeleteHandle(image);
    const std::string jpeg = folder_ / "seed.jpg";
    if (Img_SaveScreenJpeg(jpeg.c_str()) == 0) {
        std::ifstream in(jpeg, std::ios::binary);
        seeds.push_back({std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), 0});
    }
    const int before = Img_CountHandles();
    int loaded = 0;
    RunFuzzTarget("images", seeds, 400, [&](const std::vector<uint8_t>& b) {
        const KitHandle h = Img_LoadFromMemory(b.data(), b.size());
        if (h > 0) {
            ++loaded;
            int w = 0, hgt = 0;
            Img_GetSize(h, &w, &hgt);
            EXPECT_GT(w, 0);
            EXPECT_GT(hgt, 0);
            Sys_DeleteHandle(h);
        }
    });
    EXPECT_EQ(Img_CountHandles(), before);
    EXPECT_GE(loaded, static_cast<int>(seeds.size()));
}

TEST_F(GameBytesFuzz, Sounds) {
    std::vector<int16_t> samples(400);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 977) % 20000 - 10000);
    std::vector<FuzzSeed> seeds = {
        {MakeWav(samples, 22050, 2), 0},
        {MakeWav(samples, 8000, 1, 8), 0},
        {MakeWav(samples, 44100, 2, 32, true), 0},
        {MakeOggVorbis(SineWave(2000, 22050, 440, 0.5, 1), 22050, 1, {"LOOPSTART=100", "LOOPLENGTH=500"}), 0},
        {MakeSilentOpus(4, {"LOOPSTART=10"}), 0},
        // 5.1 Opus from opusenc, whose seek decodes ahead of the frame
        // sought.
        {ReadFixture("sounds/six_channels.opus"), 0},
        // WAV of more channels, folded to stereo by their speakers.
        {MakeWav(samples, 22050, 5), 0},
        {MakeExtensibleWav(samples, 22050, 8, 0x63F), 0},
        // A chain of Vorbis files, whose links are found and whose headers
        // are read before libvorbis opens each link alone.
        {JoinAsOggChain(MakeOggVorbis(SineWave(700, 22050, 440, 0.5, 2), 22050, 2), 3), 0},
    };
    // The compressed WAV forms, as libsndfile writes them.
    const std::vector<float> tone = SineWave(1500, 22050, 440, 0.5, 2);
    const int stereoForms[] = {SF_FORMAT_ULAW,     SF_FORMAT_ALAW,   SF_FORMAT_IMA_ADPCM,
                               SF_FORMAT_MS_ADPCM, SF_FORMAT_DOUBLE, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24};
    for (int form : stereoForms)
        seeds.push_back({MakeWavWithLibsndfile(tone, 22050, 2, form), 0});
    const std::vector<float> mono = SineWave(1500, 8000, 440, 0.5, 1);
    for (int form : std::initializer_list<int>{SF_FORMAT_IMA_ADPCM, SF_FORMAT_MS_ADPCM, SF_FORMAT_GSM610})
        seeds.push_back({MakeWavWithLibsndfile(mono, 8000, 1, form), 0});
    const int playable = static_cast<int>(seeds.size());
    // Files that once killed the engine or held its load up: a book whose
    // codeword lengths over-fill their tree (alone and in a chain of 8 links),
    // a book that libvorbis fails to build as the sound first plays, books of
    // 32,767 dimensions, and "OggS" every 32 bytes claiming pages after a
    // whole file and in a comment.
    const std::vector<uint8_t> vorbis = MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1);
    const std::vector<uint8_t> overfilled = WithOverfilledVorbisCodebook(vorbis);
    std::vector<uint8_t> falsePagesAfter = vorbis;
    const std::vector<uint8_t> falsePages = FalseOggPages(64 << 10);
    falsePagesAfter.insert(falsePagesAfter.end(), falsePages.begin(), falsePages.end());
    const std::vector<uint8_t> hostile[] = {
        overfilled,
        JoinAsOggChain(overfilled, 8),
        WithExtraVorbisCodebooks(vorbis, {VorbisCodebook{{0, 3, 0}}}),
        WithExtraVorbisCodebooks(
            vorbis, std::vector<VorbisCodebook>(15, {std::vector<uint8_t>(256, 8), 32767, true})),
        falsePagesAfter,
        MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1,
                      {"TITLE=" + std::string(falsePages.begin(), falsePages.end())}),
    };
    for (const std::vector<uint8_t>& file : hostile)
        seeds.push_back({file, 0});
    std::vector<float> out(2 * 4096);
    int opened = 0;
    RunFuzzTarget("sounds", seeds, 300, [&](const std::vector<uint8_t>& b) {
        platform::SoundDecoder decoder;
        if (!platform::Decoder_Open(decoder, std::make_shared<const std::vector<uint8_t>>(b))) return;
        ++opened;
        EXPECT_TRUE(decoder.channels == 1 || decoder.channels == 2);
        for (int pass = 0; pass < 64; ++pass) {
            const int64_t got = platform::Decoder_Read(decoder, out.data(), 4096);
            EXPECT_LE(got, 4096);
            if (got <= 0) break;
        }
        platform::Decoder_Seek(decoder, decoder.lengthFrames / 2);
        platform::Decoder_Read(decoder, out.data(), 4096);
        platform::Decoder_Seek(decoder, 0);
        platform::Decoder_Read(decoder, out.data(), 4096);
        platform::Decoder_Close(decoder);
    });
    EXPECT_GE(opened, playable);
}

TEST_F(GameBytesFuzz, Midi) {
    int parsed = 0;
    const std::vector<MidiNote> notes = {{0, 240, 60, 100, 0}, {120, 480, 64, 90, 1}, {480, 100, 67, 80, 9}};
    RunFuzzTarget("midi", {{MakeMidiFile(notes, 240), 0}, {MakeMidiFile(notes), 0}}, 2000,
                  [&](const std::vector<uint8_t>& b) {
                      platform::MidiSong song;
                      if (!platform::MidiFile_Parse(b.data(), b.size(), &song)) return;
                      ++parsed;
                      for (size_t i = 1; i < song.events.size(); ++i)
                          EXPECT_LE(song.events[i - 1].tick, song.events[i].tick);
                      platform::MidiFile_TickToMicroseconds(song, static_cast<double>(song.endTick));
                  });
    EXPECT_GE(parsed, 2);
}

// Movies with and without sound, their sound's stream first or last: the
// frames, the seeks from the keyframes the load found, and the sound's stream
// copied out and opened as the mixer opens it.
TEST_F(GameBytesFuzz, Movies) {
    MovieSoundTrack after, first;
    after.samples = first.samples = SineWave(22050, 22050, 440, 0.3, 1);
    after.rate = first.rate = 22050;
    after.channels = first.channels = 1;
    first.first = true;
    const auto withSound = [](const MovieSoundTrack* sound) {
        MovieLayout layout;
        layout.width = 48;
        layout.height = 32;
        layout.frames = 24;
        layout.keyframeEvery = 4;
        layout.quality = 63;
        layout.paint = [](int frame, std::vector<uint32_t>& pixels) {
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] =
                    static_cast<uint32_t>((i * 2654435761u) >> 8) ^ static_cast<uint32_t>(frame * 0x10101);
        };
        layout.sound = sound;
        return MakeMovie(layout);
    };
    // A sound whose codebook's lengths over-fill their tree (it killed the
    // engine as the movie played), and "OggS" every 32 bytes claiming pages
    // after the movie's first pages.
    MovieSoundTrack overfilled;
    overfilled.oggVorbis =
        WithOverfilledVorbisCodebook(MakeOggVorbis(SineWave(22050, 22050, 440, 0.3, 1), 22050, 1));
    std::vector<uint8_t> falsePages = withSound(&after);
    const std::vector<uint8_t> falseBytes = FalseOggPages(64 << 10);
    falsePages.insert(falsePages.begin() + static_cast<std::ptrdiff_t>(OggPageOffsets(falsePages)[3]),
                      falseBytes.begin(), falseBytes.end());
    const std::vector<FuzzSeed> seeds = {{SolidColourMovie(32, 16, 10, {0xFF0000, 0x00FF00, 0x0000FF}), 0},
                                         {withSound(&after), 0},
                                         {withSound(&first), 0},
                                         {withSound(&overfilled), 0},
                                         {falsePages, 0}};
    int opened = 0, sounds = 0;
    RunFuzzTarget("movies", seeds, 150, [&](const std::vector<uint8_t>& b) {
        platform::MovieDecoder movie;
        platform::MovieSoundCopy sound;
        sound.room = int64_t{1} << 20;
        if (!platform::Movie_Open(
                movie, std::make_shared<const platform::gfx::CountedBytes>(b.begin(), b.end()), &sound))
            return;
        ++opened;
        const int w = platform::Movie_Width(movie), h = platform::Movie_Height(movie);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int64_t frame = 0; frame < 4 && platform::Movie_DecodeTo(movie, frame); ++frame)
            platform::Movie_CopyFrame(movie, pixels.data(), w, h);
        for (int64_t frame : {20, 9, 0, 17, 1000})
            if (platform::Movie_SeekTo(movie, frame)) platform::Movie_CopyFrame(movie, pixels.data(), w, h);
        platform::Movie_Rewind(movie);
        if (sound.bytes.empty()) return;
        ++sounds;
        platform::SoundDecoder decoder;
        if (!platform::Decoder_Open(decoder,
                                    std::make_shared<const std::vector<uint8_t>>(std::move(sound.bytes))))
            return;
        std::vector<float> samples(4096 * 2);
        platform::Decoder_Read(decoder, samples.data(), 4096);
        platform::Decoder_Seek(decoder, decoder.lengthFrames / 2);
        platform::Decoder_Read(decoder, samples.data(), 4096);
    });
    EXPECT_GE(opened, 1);
    EXPECT_GE(sounds, 1);
}

// Faces of bitmap strikes, of grey and colour composites among them, of a
// long list of glyphs in a strike's index, and a bitmap font: registered and
// drawn at sizes that take a strike as it is, scaled, and none, where
// FreeType finds their pieces as the engine reads them first.
TEST(GameBytesFuzzFonts, BitmapStrikes) {
    Win_SetScreenMode(64, 64, 32, 60);
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.Started());
    using Strikes = TestFaceDesign::Strikes;
    const auto face = [](Strikes kind, std::vector<int> sizes, int copies, int levels) {
        TestFaceDesign design{.family = "Game Font A", .characters = U"AB"};
        design.strikes = kind;
        design.strikeSizes = std::move(sizes);
        design.compositeCopies = copies;
        design.compositeLevels = levels;
        design.outlines = false;
        return TestFace(design);
    };
    const auto greyOf = [](int bitDepth, bool layers) {
        TestFaceDesign design{.family = "Game Font A", .characters = U"AB"};
        design.strikes = Strikes::Grey;
        design.strikeSizes = {8, 24};
        design.strikeBitDepth = bitDepth;
        design.outlines = layers;
        design.layerColour = layers ? 0xFFFF0000u : 0;
        return TestFace(design);
    };
    // A strike of composites whose first range lists its glyphs after 100
    // entries of .notdef, long enough to be searched by halves.
    const auto padded = [] {
        TestFaceDesign design{.family = "Game Font A", .characters = U"AB"};
        design.strikes = Strikes::Grey;
        design.strikeSizes = {16};
        design.compositeCopies = 2;
        design.compositeLevels = 1;
        design.strikeIndexPadding = 100;
        design.outlines = false;
        return TestFace(design);
    };
    const std::vector<FuzzSeed> seeds = {{face(Strikes::Grey, {8, 16}, 3, 2), 0},
                                         {padded(), 0},
                                         {face(Strikes::ColourPng, {16}, 2, 2), 0},
                                         {face(Strikes::Grey, {12, 32}, 0, 0), 0},
                                         {face(Strikes::Sbix, {16}, 0, 0), 0},
                                         {greyOf(2, false), 0},
                                         {greyOf(4, true), 0},
                                         {TestPcfFont({.family = "Game Font A", .characters = U"AB"}), 0},
                                         {TestFntFont({.family = "Game Font A"}), 0},
                                         {kColourStrikeOfNoWidth, 0}};
    TempFolder folder;
    int drawn = 0;
    RunFuzzTarget("bitmap-fonts", seeds, 300, [&](const std::vector<uint8_t>& b) {
        const std::string path = folder.Write("font.ttf", b);
        if (Fnt_AddPrivateFontFile(path.c_str()) < 1) return;
        ++drawn;
        for (int size : {8, 16, 24}) {
            const KitHandle font = Fnt_CreateHandle("Game Font A", size, -1,
                                                    size == 16  ? 0
                                                    : size == 8 ? 35
                                                                : 2);
            std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
            Fnt_DrawStringToPixels(pixels.data(), 64, 64, 0, 0, "AB", 0xFFFFFFFFu, font);
            Fnt_DeleteHandle(font);
        }
        Fnt_RemovePrivateFontFile(path.c_str());
    });
    EXPECT_GE(drawn, static_cast<int>(seeds.size()));
}

// A save's body is checked by its check value first: the mutations go into
// the body, which is packed again as the engine packs it, so every section
// reader meets them.
TEST(GameBytesFuzzSaves, SaveSections) {
    TempFolder folder;
    SmallGameOptions options;
    options.extraFiles = {{"red.tga", MakeTga(8, 8, SolidPixels(8, 8, 0xFFFF0000), true)}};
    WriteSmallGame(folder.Path(), options);
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    harness.RunFrames(2);
    Variables.SetVariable(2000005, 31);
    Variables.SetVariableString(3000002, nullptr, "text");
    PictureShowArgs a;
    a.x = 10;
    ShowPictureRange(3, 4, "red.tga", a, false);
    SaveGame(kDefaultSavePrefix, 1);
    const std::string slot = "Save/SaveData01.sav";
    std::ifstream in(folder / slot, std::ios::binary);
    const std::vector<uint8_t> good{std::istreambuf_iterator<char>(in), {}};
    UnpackedSaveFile unpacked;
    ASSERT_EQ(UnpackSaveFile(good, &unpacked), SaveFileOpen::Ok);
    const std::vector<uint8_t> body(unpacked.data.begin() + 28, unpacked.data.end());
    testing::internal::CaptureStderr();
    RunFuzzTarget("save-sections", {{body, 1}}, 120, [&](const std::vector<uint8_t>& b) {
        std::vector<uint8_t> buffer(28 + b.size());
        std::copy(b.begin(), b.end(), buffer.begin() + 28);
        folder.Write(slot, PackSaveFile(buffer, static_cast<int32_t>(b.size())));
        LoadGame(kDefaultSavePrefix, 1, true, false);
        std::filesystem::remove(folder / (slot + ".broken"));
        std::filesystem::remove(folder / (slot + ".anotherGame"));
    });
    RunFuzzTarget("save-files", {{good, 20}}, 120, [&](const std::vector<uint8_t>& b) {
        folder.Write(slot, b);
        LoadGame(kDefaultSavePrefix, 1, true, false);
        std::filesystem::remove(folder / (slot + ".broken"));
        std::filesystem::remove(folder / (slot + ".anotherGame"));
    });
    testing::internal::GetCapturedStderr();
}
