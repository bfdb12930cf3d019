// Round trips through the SLG reader: SMF -> SLG -> SMF keeps every event of every track, and
// SLG -> SMF -> SLG gives the same document byte for byte, for the song's own tracks, format 0
// and the rebuild by channel.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "TestSupport.h"
#include "XFFixtures.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "vocabulary/MusicNote.h"

namespace {

using test::Bytes;

// An SMF parsed on its own, independently of the reader under test: per chunk, its events as
// absolute tick and bytes (status included, running status expanded).
struct ParsedChunk {
    std::string id;
    std::vector<std::pair<uint32_t, std::string>> events;
};

std::vector<ParsedChunk> ParseSmf(const std::string& smf) {
    ByteReader in(smf);
    std::vector<ParsedChunk> chunks;
    in.Read(4);
    in.Skip(in.ReadUInt32());
    while (!in.AtEnd()) {
        ParsedChunk chunk{in.Read(4), {}};
        const uint32_t length = in.ReadUInt32();
        const size_t end = in.Position() + length;
        uint32_t time = 0;
        uint8_t running = 0;
        auto vlq = [&in] {
            uint32_t v = 0;
            uint8_t b;
            do {
                b = in.ReadUInt8();
                v = (v << 7) | (b & 0x7F);
            } while (b & 0x80);
            return v;
        };
        while (in.Position() < end && !in.Overrun()) {
            time += vlq();
            uint8_t status = in.ReadUInt8();
            std::string bytes;
            if (status < 0x80) {
                bytes.push_back(static_cast<char>(running));
                bytes.push_back(static_cast<char>(status));
                status = running;
            } else {
                bytes.push_back(static_cast<char>(status));
            }
            if (status == 0xFF) {
                bytes.push_back(static_cast<char>(in.ReadUInt8()));
                bytes += in.Read(vlq());
            } else if (status == 0xF0 || status == 0xF7) {
                bytes += in.Read(vlq());
            } else {
                const size_t size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
                while (bytes.size() < size)
                    bytes.push_back(static_cast<char>(in.ReadUInt8()));
                running = status;
            }
            chunk.events.emplace_back(time, bytes);
        }
        in.SetPosition(end);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// What an SLG document keeps of an event: a note-off comes back as a note-on of velocity 0, a
// tempo as whole beats per minute (one of 0 microseconds or slower than 4 beats per minute as its
// bytes), a time signature without its metronome bytes.
std::string Kept(std::string bytes) {
    const auto u = [&bytes](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    if ((u(0) & 0xF0) == 0x80) return Bytes({0x90 | (u(0) & 0x0F), u(1), 0});
    if ((u(0) & 0xF0) == 0x90 && u(2) == 0) return bytes;
    if (u(0) == 0xFF && u(1) == 0x51 && bytes.size() == 5) {
        const int64_t micro = (int64_t(u(2)) << 16) | (u(3) << 8) | u(4);
        if (micro == 0 || micro > 15000000) return bytes;
        const int64_t back = static_cast<int64_t>(60000000.0 / double(60000000 / micro));
        return Bytes({0xFF, 0x51, int(back >> 16) & 0xFF, int(back >> 8) & 0xFF, int(back) & 0xFF});
    }
    if (u(0) == 0xFF && u(1) == 0x58 && bytes.size() == 6)
        return Bytes({0xFF, 0x58, u(2), u(3), u(3) <= 5 ? 96 >> u(3) : 0, 8});
    return bytes;
}

bool IsNoteOff(const std::string& bytes) {
    return (bytes[0] & 0xF0) == 0x80 || ((bytes[0] & 0xF0) == 0x90 && bytes[2] == 0);
}

// A chunk's events as the round trip must keep them: at each tick the other events in their
// order and the note-offs in any order (they come back in the order of their notes); the end
// of track by its time only when it is written.
std::vector<std::string> Canonical(const ParsedChunk& chunk, bool endTime) {
    std::vector<std::string> out;
    std::map<uint32_t, std::vector<std::string>> offs;
    for (const auto& [time, bytes] : chunk.events) {
        std::string row = std::to_string(time) + ":";
        for (char c : Kept(bytes))
            Hex::AppendHexByte(row, static_cast<uint8_t>(c));
        if (bytes == "\xFF\x2F") {
            if (endTime) out.push_back(row);
        } else if (IsNoteOff(bytes)) {
            offs[time].push_back(row);
        } else {
            out.push_back(row);
        }
    }
    for (auto& [time, rows] : offs) {
        std::sort(rows.begin(), rows.end());
        out.insert(out.end(), rows.begin(), rows.end());
    }
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return std::stoul(a) < std::stoul(b);
    });
    return out;
}

class SlgRoundTripTest : public test::SongTest {
protected:
    std::string Written(const WriteOptions& options) {
        EXPECT_TRUE(Prepare(options));
        return options.fileType == WriteOptions::FileType::SMF ? converter_.SMFBytes() : SLGText();
    }
    static WriteOptions Options(int format, bool rebuild, WriteOptions::FileType type) {
        WriteOptions o;
        o.format = format;
        o.reConstruct = rebuild;
        o.fileType = type;
        return o;
    }

    // The document of an SMF written with its own tracks.
    std::string SlgOf(const std::string& smf) {
        EXPECT_TRUE(ReadBytes(smf));
        WriteOptions o;
        o.format = gMThd->Format == 0 ? 0 : 1;
        o.fileType = WriteOptions::FileType::SLG;
        return Written(o);
    }
    static std::string WithoutTrackNames(const std::string& document) {
        std::string out;
        for (const std::string& line : Utility::Split(document, '\n')) {
            const bool trackLine = line.rfind("@MTrk \t", 0) == 0;
            out += trackLine ? line.substr(0, line.find("\t;")) : line;
            out += '\n';
        }
        return out;
    }

    // Both round trips of one SMF in every layout.
    void Check(const std::string& smf, const std::string& what) {
        SCOPED_TRACE(what);
        using FT = WriteOptions::FileType;
        ASSERT_TRUE(ReadBytes(smf));
        const int format = gMThd->Format;
        struct Layout {
            const char* name;
            int format;
            bool rebuild;
        } const layouts[] = {{"own tracks",
                              format == 0   ? 0
                              : format == 1 ? 1
                                            : -1,
                              false},
                             {"format 0", 0, false},
                             {"by channel", 1, true}};
        for (bool endTime : {true, false}) {
            for (const Layout& layout : layouts) {
                SCOPED_TRACE(std::string(layout.name) + (endTime ? ", end times" : ""));
                settings_.pAppendTimeToEnd = endTime;
                ASSERT_TRUE(ReadBytes(smf));
                const std::string direct = Written(Options(layout.format, layout.rebuild, FT::SMF));
                const std::string document =
                    Written(Options(layout.format, layout.rebuild, FT::SLG));

                ASSERT_TRUE(ReadBytes(document, "song.slg")) << document;
                const WriteOptions keep = Options(gMThd->Format == 0 ? 0 : 1, false, FT::SMF);
                Messages().clear();
                const std::string back = Written(keep);
                // A track rebuilt by channel ends where the song ends, which may be further after
                // its last event than an SMF can say (0FFFFFFF ticks): it then ends that long
                // after it, and the document changes once.
                const bool shortened =
                    std::any_of(Messages().begin(), Messages().end(), [](const auto& m) {
                        return m.message.find("0FFFFFFFティック") != std::string::npos;
                    });
                const std::vector<ParsedChunk> a = ParseSmf(direct), b = ParseSmf(back);
                ASSERT_EQ(a.size(), b.size()) << document;
                for (size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i].id, b[i].id);
                    const std::vector<std::string> ca = Canonical(a[i], endTime),
                                                   cb = Canonical(b[i], endTime);
                    size_t k = 0;
                    while (k < ca.size() && k < cb.size() && ca[k] == cb[k])
                        ++k;
                    ASSERT_TRUE(k == ca.size() && k == cb.size())
                        << "chunk " << i << ", event " << k << ": "
                        << (k < ca.size() ? ca[k] : "none") << " came back as "
                        << (k < cb.size() ? cb[k] : "none") << "\n"
                        << document;
                }
                EXPECT_EQ(direct.substr(0, 14), back.substr(0, 14));  // the header

                // The merged and rebuilt tracks have no name of their own; read back, a track is
                // named by its first name event, which only adds the comment of its track line.
                const std::string again = SlgOf(back);
                if (!shortened) {
                    EXPECT_EQ(
                        layout.rebuild || layout.format == 0 ? WithoutTrackNames(again) : again,
                        layout.rebuild || layout.format == 0 ? WithoutTrackNames(document)
                                                             : document);
                }
                ASSERT_TRUE(ReadBytes(again, "song.slg"));
                EXPECT_EQ(SlgOf(Written(keep)), again);
            }
        }
    }
};

TEST_F(SlgRoundTripTest, BundledExamples) {
    for (const char* name : {"song.mid", "xf-song.mid"}) {
        std::ifstream in(std::string(KADENZO_EXAMPLES) + "/" + name, std::ios::binary);
        Check(std::string(std::istreambuf_iterator<char>(in), {}), name);
    }
}

TEST_F(SlgRoundTripTest, SmfFixtures) {
    for (const test::RoundTrip& c : test::RoundTrips())
        Check(c.input, c.name);
}

// Songs of every event kind, with texts that need the byte form, overlapping notes of one
// pitch, time signatures in several tracks, SMPTE divisions and XF chunks.
std::string RandomSong(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto text = [&](int n) {
        const std::string alphabet = "ab \t\"\r\n;$@|:\x82\xA0\xFF";
        std::string s;
        for (int i = 0; i < n; ++i)
            s.push_back(alphabet[pick(0, static_cast<int>(alphabet.size()) - 1)]);
        return s;
    };
    auto bytes = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>(pick(0, 255)));
        return s;
    };
    const int divisions[] = {1, 24, 96, 100, 480, 960, 0xE728};
    const int division = divisions[pick(0, 6)];
    std::vector<test::Track> tracks(pick(1, 5));
    const int format = tracks.size() == 1 ? pick(0, 1) : pick(1, 2);
    for (size_t t = 0; t < tracks.size(); ++t) {
        test::Track& track = tracks[t];
        struct Open {
            int ch, note;
        };
        std::vector<Open> open;
        for (int i = 0, n = pick(0, 30); i < n; ++i) {
            const uint32_t delta = pick(0, 3) == 0 ? 0 : pick(1, 3000);
            const int ch = pick(0, 15);
            switch (pick(0, 16)) {
                case 0:
                case 1:
                case 2: {
                    const int note = pick(0, 127);
                    track.On(delta, ch, note, pick(1, 127));
                    open.push_back({ch, note});
                    break;
                }
                case 3:
                case 4:
                    if (!open.empty()) {
                        const size_t k = pick(0, static_cast<int>(open.size()) - 1);
                        track.Off(delta, open[k].ch, open[k].note);
                        open.erase(open.begin() + static_cast<ptrdiff_t>(k));
                    }
                    break;
                case 5:
                    track.Raw(delta, {0xA0 | ch, pick(0, 127), pick(0, 127)});
                    break;
                case 6:
                    track.Raw(delta, {0xB0 | ch, pick(0, 127), pick(0, 127)});
                    break;
                case 7:
                    track.Raw(delta, {0xC0 | ch, pick(0, 127)});
                    break;
                case 8:
                    track.Raw(delta, {0xD0 | ch, pick(0, 127)});
                    break;
                case 9:
                    track.Raw(delta, {0xE0 | ch, pick(0, 127), pick(0, 127)});
                    break;
                case 10:
                    track.Meta(delta, pick(1, 7), text(pick(0, 40)));
                    break;
                case 11:
                    track.SysEx(delta, pick(0, 3) ? 0xF0 : 0xF7, bytes(pick(0, 40)));
                    break;
                case 12:
                    track.Meta(delta, pick(0, 1) ? 0x7F : pick(0x60, 0x7E), bytes(pick(0, 35)));
                    break;
                case 13:
                    track.Meta(delta, 0x58, Bytes({pick(1, 12), pick(0, 5), 24, 8}));
                    break;
                case 14:
                    track.Meta(delta, 0x51, bytes(3));
                    break;
                case 15:
                    track.Meta(delta, 0x59, Bytes({pick(-7, 7), pick(0, 1)}));
                    break;
                default:
                    switch (pick(0, 3)) {
                        case 0:
                            track.Meta(delta, 0x20, Bytes({pick(0, 15)}));
                            break;
                        case 1:
                            track.Meta(delta, 0x21, Bytes({pick(0, 15)}));
                            break;
                        case 2:
                            track.Meta(delta, 0x54, bytes(5));
                            break;
                        default:
                            track.Meta(delta, 0x00, bytes(2));
                            break;
                    }
            }
        }
        for (const Open& o : open)
            track.Off(pick(0, 2000), o.ch, o.note);
        track.End(pick(0, 2) == 0 ? 0 : pick(1, 5000));
    }
    std::string extra;
    if (pick(0, 3) == 0) {
        test::Track info, karaoke;
        info.Meta(0, 0x7F, test::FromHex("43 7B 00 58 46 30 32 00 11")).Meta(pick(0, 99), 1, "i");
        karaoke.Meta(pick(0, 999), 0x05, "^la").Meta(pick(0, 999), 0x05, text(5));
        extra = test::Chunk("XFIH", info.End().Body()) + test::Chunk("XFKM", karaoke.End().Body());
    }
    return test::Smf(format, division, tracks, extra);
}

TEST_F(SlgRoundTripTest, RandomSongs) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 300; ++round)
        Check(RandomSong(rng), "random song " + std::to_string(round));
}

// Whatever song it is made from and whatever the settings, a document the writer makes reads
// back without a single message: every value it writes is one the reader takes as it is.
TEST_F(SlgRoundTripTest, EveryDocumentTheWriterMakesReadsWithoutAMessage) {
    std::vector<std::pair<std::string, std::string>> songs;
    for (const char* name : {"song.mid", "xf-song.mid", "xf-karaoke.mid"}) {
        std::ifstream in(std::string(KADENZO_EXAMPLES) + "/" + name, std::ios::binary);
        songs.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    for (const test::RoundTrip& c : test::RoundTrips())
        songs.emplace_back(c.name, c.input);
    namespace xf = test::xf;
    for (const auto& [name, smf] :
         std::vector<std::pair<const char*, std::string>>{{"XF chords", xf::ChordsAndRehearsals()},
                                                          {"XF every kind", xf::EveryKind()},
                                                          {"XF in chunks", xf::StyleInChunks()},
                                                          {"XF karaoke", xf::Karaoke(1)},
                                                          {"XF karaoke 0", xf::Karaoke(0)},
                                                          {"XF marks only", xf::MarksOnly()}})
        songs.emplace_back(name, smf);
    std::mt19937 rng(20261214);
    for (int round = 0; round < 300; ++round)
        songs.emplace_back("random song " + std::to_string(round), RandomSong(rng));

    struct Layout {
        int format;
        bool rebuild, xf;
    } const layouts[] = {{-2, false, false}, {0, false, true}, {1, true, true}};
    for (const auto& [name, smf] : songs) {
        SCOPED_TRACE(name);
        for (const Layout& layout : layouts) {
            for (int settings = 0; settings < 8; ++settings) {
                settings_.pNoComment = settings & 1;
                settings_.pAppendTimeToEnd = settings & 2;
                settings_.pCenterC = (settings & 4) ? 1 : 0;
                if (!ReadBytes(smf)) break;
                WriteOptions o =
                    Options(layout.format, layout.rebuild, WriteOptions::FileType::SLG);
                if (layout.format == -2)
                    o.format = gMThd->Format == 0 ? 0 : gMThd->Format == 1 ? 1 : -1;
                o.xfsm = o.lyric = layout.xf;
                const std::string document = Written(o);
                Messages().clear();
                ASSERT_TRUE(ReadBytes(document, "song.slg"));
                ASSERT_TRUE(Messages().empty())
                    << Messages().front().message << " " << Messages().front().explanation << "\n"
                    << document;
            }
        }
    }
    ResetSettings();
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KADENZO_FIXTURES) + "/golden")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        Messages().clear();
        ASSERT_TRUE(ReadBytes(std::string(std::istreambuf_iterator<char>(in), {}), "golden.slg"));
        EXPECT_TRUE(Messages().empty());
    }
}

// What the format page says a round trip SMF -> SLG -> SMF keeps and changes, each claim made
// into a small song and taken through the round trip.
TEST_F(SlgRoundTripTest, TheFormatPageSaysWhatARoundTripChanges) {
    using test::Track;
    const Track kept = Track()
                           .Meta(0, 0x51, Bytes({0xFF, 0xFF, 0xFF}))
                           .Meta(0, 0x51, Bytes({0, 0, 0}))
                           .Meta(0, 0x51, Bytes({0x07, 0xA1}))
                           .Meta(0, 0x59, Bytes({8, 0}))
                           .Meta(0, 0x20, Bytes({16}))
                           .End();
    const struct {
        const char* claim;
        bool endTime;
        Track in, out;
    } rows[] = {
        {"a note-off comes back as a note-on of velocity 0", false,
         Track().On(0, 0, 60, 100).Off(480, 0, 60).End(),
         Track().On(0, 0, 60, 100).Raw(480, {0x90, 60, 0}).End()},
        {"without the end time, the end of track comes back after the last note-off", false,
         Track().On(0, 0, 60).Raw(480, {0x90, 60, 0}).End(1440),
         Track().On(0, 0, 60).Raw(480, {0x90, 60, 0}).End()},
        {"with the end time, it comes back where it was", true,
         Track().On(0, 0, 60).Raw(480, {0x90, 60, 0}).End(1440),
         Track().On(0, 0, 60).Raw(480, {0x90, 60, 0}).End(1440)},
        {"the clocks of a time signature come back as 96 / denominator and 8", false,
         Track().Meta(0, 0x58, Bytes({3, 2, 36, 16})).Meta(0, 0x58, Bytes({6, 3, 12, 8})).End(),
         Track().Meta(0, 0x58, Bytes({3, 2, 24, 8})).Meta(0, 0x58, Bytes({6, 3, 12, 8})).End()},
        {"at one tick a note-off comes first, in the order of the notes", false,
         Track()
             .On(0, 0, 60)
             .On(0, 0, 64)
             .On(480, 0, 62)
             .Raw(0, {0x90, 64, 0})
             .Raw(0, {0x90, 60, 0})
             .Raw(480, {0x90, 62, 0})
             .End(),
         Track()
             .On(0, 0, 60)
             .On(0, 0, 64)
             .Raw(480, {0x90, 60, 0})
             .Raw(0, {0x90, 64, 0})
             .On(0, 0, 62)
             .Raw(480, {0x90, 62, 0})
             .End()},
        {"except the note-off of a note of length 0, which follows its note", false,
         Track().On(0, 0, 60).Raw(0, {0x90, 60, 0}).Meta(0, 0x01, "t").End(),
         Track().On(0, 0, 60).Raw(0, {0x90, 60, 0}).Meta(0, 0x01, "t").End()},
        {"a tempo comes back in whole beats per minute", false,
         Track().Meta(0, 0x51, Bytes({0x07, 0xA1, 0x21})).End(),
         Track().Meta(0, 0x51, Bytes({0x07, 0xB1, 0x89})).End()},
        {"bytes that a line cannot give back are kept as @META lines", false, kept, kept},
        {"the end of track comes back without data", false,
         Track().Meta(0, 0x01, "t").Meta(0, 0x2F, "x"), Track().Meta(0, 0x01, "t").End()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.claim);
        settings_.pAppendTimeToEnd = r.endTime;
        ASSERT_TRUE(ReadBytes(test::Smf(0, 480, {r.in})));
        const std::string document = Written(Options(0, false, WriteOptions::FileType::SLG));
        ASSERT_TRUE(ReadBytes(document, "song.slg"));
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(Written(Options(0, false, WriteOptions::FileType::SMF)),
                  test::Smf(0, 480, {r.out}))
            << document;
    }
}

// A note that never met its note-off is written with the length "-" and read back without one:
// SLG -> SMF -> SLG gives the same document, and the note stays held in the SMF.
TEST_F(SlgRoundTripTest, HeldNoteStaysHeld) {
    using test::Track;
    ASSERT_TRUE(
        ReadBytes(test::Smf(0, 480, {Track().On(0, 0, 60).On(480, 0, 64).Off(480, 0, 64).End()})));
    const std::string document = Written(Options(0, false, WriteOptions::FileType::SLG));
    EXPECT_NE(document.find("001|1|000\t 1:C3\t100\t-\n"), std::string::npos) << document;
    Messages().clear();
    ASSERT_TRUE(ReadBytes(document, "song.slg"));
    EXPECT_TRUE(Messages().empty());
    const std::string smf = Written(Options(0, false, WriteOptions::FileType::SMF));
    EXPECT_EQ(smf, test::Smf(0, 480,
                             {Track().On(0, 0, 60).On(480, 0, 64).Raw(480, {0x90, 64, 0}).End()}));
    EXPECT_EQ(SlgOf(smf), document);
    // The empty length that earlier documents gave such a note reads the same way.
    std::string old = document;
    old.replace(old.find("\t-\n"), 3, "\t\n");
    ASSERT_TRUE(ReadBytes(old, "old.slg"));
    EXPECT_EQ(Written(Options(0, false, WriteOptions::FileType::SMF)), smf);
}

// An XF section's lines come back at the ticks they left: a song whose only time signature is
// in its karaoke chunk (no track to make the map) ...
TEST_F(SlgRoundTripTest, XfSectionTimesComeBackWhereTheyLeft) {
    test::Track karaoke;
    karaoke.Meta(0, 0x58, Bytes({3, 2, 24, 8})).Meta(1920, 0x05, "la").End();
    const std::string smf = test::Smf(1, 480, {}, test::Chunk("XFKM", karaoke.Body()));
    ASSERT_TRUE(ReadBytes(smf));
    const std::string document = Written(Options(1, false, WriteOptions::FileType::SLG));
    ASSERT_TRUE(ReadBytes(document, "song.slg"));
    EXPECT_EQ(Written(Options(1, false, WriteOptions::FileType::SMF)), smf) << document;
}

// ... and a line added by hand out of time order: the section is put in time order, and no
// SMF written from it has a negative delta time (as written, with --lyrics, and merged).
TEST_F(SlgRoundTripTest, XfSectionOutOfTimeOrderIsPutInOrder) {
    std::ifstream in(std::string(KADENZO_EXAMPLES) + "/xf-karaoke.mid", std::ios::binary);
    ASSERT_TRUE(ReadBytes(std::string(std::istreambuf_iterator<char>(in), {})));
    std::string document = Written(Options(1, false, WriteOptions::FileType::SLG));
    document.insert(document.rfind("@END"), "002|1|000\t@LYRIC\t\"(added)\"\n");
    for (const WriteOptions& o : {Options(1, false, WriteOptions::FileType::SMF),
                                  [] {
                                      WriteOptions l;
                                      l.lyric = true;
                                      return l;
                                  }(),
                                  [] {
                                      WriteOptions l;
                                      l.format = 0;
                                      l.lyric = true;
                                      return l;
                                  }()}) {
        SCOPED_TRACE(o.format);
        ASSERT_TRUE(ReadBytes(document, "karaoke.slg"));
        const std::string smf = Written(o);
        EXPECT_TRUE(Messages().empty()) << Messages().front().message;
        bool added = false;
        for (const ParsedChunk& chunk : ParseSmf(smf)) {
            for (size_t i = 1; i < chunk.events.size(); ++i) {
                // A negative delta reads as a time far beyond the song.
                EXPECT_LT(chunk.events[i].first, 100000u) << chunk.id;
                if (chunk.events[i].second == "\xFF\x05(added)") {
                    added = true;
                    EXPECT_EQ(chunk.events[i].first, 1920u) << chunk.id;
                }
            }
        }
        EXPECT_TRUE(added);
        Messages().clear();
    }
}

}  // namespace
