// The Python module kadenzo over the C++ API. Reading, writing and converting run without the
// GIL, so threads convert in parallel; one song is used by one thread at a time (its lock).
// Texts (SLG, names, messages) are str decoded from UTF-8 with "surrogateescape": bytes of
// other encodings in a song (Shift_JIS lyrics) come back unchanged with
// text.encode("utf-8", "surrogateescape").
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <kadenzo/kadenzo.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

py::str Text(const std::string& bytes) {
    PyObject* text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                          "surrogateescape");
    if (!text) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

py::object Part(int64_t value) {
    return value < 0 ? py::object(py::none()) : py::object(py::int_(value));
}

const char* KindWord(kadenzo::MessageKind kind) {
    switch (kind) {
        case kadenzo::MessageKind::Stop:
            return "stop";
        case kadenzo::MessageKind::Caution:
            return "caution";
        case kadenzo::MessageKind::Note:
            return "note";
        default:
            return "plain";
    }
}

py::list MessageList(const std::vector<kadenzo::Message>& messages) {
    py::list list;
    for (const kadenzo::Message& m : messages)
        list.append(py::cast(m));
    return list;
}

// Raises ReadError or WriteError for a call that failed, carrying its messages; the error's
// text is the stop message's line (the last message when there is none).
void RaiseFor(const kadenzo::Result& result) {
    if (result.ok) return;
    const py::module_ module = py::module_::import("kadenzo");
    const py::object type =
        module.attr(result.failed == kadenzo::Step::Read ? "ReadError" : "WriteError");
    std::string text = "failed";
    for (const kadenzo::Message& m : result.messages)
        if (m.kind == kadenzo::MessageKind::Stop) {
            text = m.Line();
            break;
        }
    if (text == "failed" && !result.messages.empty()) text = result.messages.back().Line();
    py::object error = type(Text(text));
    error.attr("messages") = MessageList(result.messages);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

kadenzo::CenterC CenterCFrom(const std::string& name) {
    if (name == "C3" || name == "c3") return kadenzo::CenterC::C3;
    if (name == "C4" || name == "c4") return kadenzo::CenterC::C4;
    throw py::value_error("center_c must be \"C3\" or \"C4\", not \"" + name + "\"");
}

kadenzo::SlgSettings Settings(bool noComment, bool endTime, const std::string& centerC) {
    kadenzo::SlgSettings settings;
    settings.noComment = noComment;
    settings.endTime = endTime;
    settings.centerC = CenterCFrom(centerC);
    return settings;
}

kadenzo::WriteOptions Options(kadenzo::FileType type, std::optional<int> format, bool byChannel,
                              bool xfText, bool lyrics, const kadenzo::SlgSettings& settings) {
    if (format && *format != 0 && *format != 1)
        throw py::value_error("format must be 0, 1 or None, not " + std::to_string(*format));
    kadenzo::WriteOptions options;
    options.type = type;
    options.format = format ? *format : -1;
    options.byChannel = byChannel;
    options.xfText = xfText;
    options.lyrics = lyrics;
    options.slg = settings;
    return options;
}

kadenzo::FileType TypeFrom(const std::optional<std::string>& type, const std::string& path) {
    if (!type) return kadenzo::TypeForPath(path);
    if (*type == "smf" || *type == "SMF") return kadenzo::FileType::SMF;
    if (*type == "slg" || *type == "SLG") return kadenzo::FileType::SLG;
    throw py::value_error("type must be \"smf\", \"slg\" or None, not \"" + *type + "\"");
}

// A path's bytes as the file system has them (a name that is not UTF-8 included).
std::string PathOf(const py::object& path) {
    return py::cast<std::string>(py::module_::import("os").attr("fsencode")(path));
}

// A song of Python's: the library's song behind the lock that keeps it to one thread at a time.
struct PySong {
    kadenzo::Song song;
    std::mutex mutex;
    std::vector<kadenzo::Message> writeMessages;

    // f(song) under the lock, the GIL let go meanwhile (another thread may hold the lock for a
    // long conversion).
    template <class F>
    auto Locked(F f) {
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(mutex);
        return f(song);
    }
    kadenzo::Facts Facts() {
        return Locked([](kadenzo::Song& s) { return s.GetFacts(); });
    }

    // Runs a write without the GIL; raises WriteError when it failed.
    kadenzo::Result Write(const std::function<kadenzo::Result(kadenzo::Song&)>& write) {
        kadenzo::Result result;
        {
            py::gil_scoped_release release;
            std::lock_guard<std::mutex> lock(mutex);
            result = write(song);
            writeMessages = result.messages;
        }
        RaiseFor(result);
        return result;
    }
};
using SongPtr = std::shared_ptr<PySong>;

// A track or XF chunk of a song; its events are made when asked for.
struct PyTrack {
    SongPtr song;
    kadenzo::Track track;
};

std::vector<kadenzo::Event> EventsOf(PySong& song, int track,
                                     const kadenzo::SlgSettings& settings) {
    return song.Locked([&](kadenzo::Song& s) { return s.Events(track, settings); });
}

py::list TrackList(const SongPtr& song, bool xf) {
    py::list list;
    const std::vector<kadenzo::Track> tracks =
        song->Locked([xf](kadenzo::Song& s) { return xf ? s.XFChunks() : s.Tracks(); });
    for (const kadenzo::Track& t : tracks)
        list.append(py::cast(PyTrack{song, t}));
    return list;
}

// The XF chunk of that number, or None.
py::object XFChunk(const SongPtr& song, int number) {
    for (const py::handle chunk : TrackList(song, true))
        if (chunk.cast<const PyTrack&>().track.number == number)
            return py::reinterpret_borrow<py::object>(chunk);
    return py::none();
}

SongPtr Read(const py::object& source, const std::string& centerC, const std::string& name) {
    auto song = std::make_shared<PySong>();
    const kadenzo::SlgSettings settings = Settings(false, false, centerC);
    kadenzo::Result result;
    if (PyObject_CheckBuffer(source.ptr())) {
        // Bytes in memory: read where they are while the GIL is let go; the buffer is held.
        const py::buffer buffer = py::reinterpret_borrow<py::buffer>(source);
        const py::buffer_info info = buffer.request();
        const std::string_view bytes(static_cast<const char*>(info.ptr),
                                     static_cast<size_t>(info.size * info.itemsize));
        py::gil_scoped_release release;
        result = song->song.ReadBytes(bytes, settings, name);
    } else {
        const std::string path = PathOf(source);
        py::gil_scoped_release release;
        result = song->song.Read(path, settings);
    }
    RaiseFor(result);
    return song;
}

}  // namespace

PYBIND11_MODULE(kadenzo, m) {
    m.doc() =
        "Kadenzo: read MIDI songs (Standard MIDI Files and SLG documents) and write them as SMF or "
        "SLG, merged into format 0, rebuilt by channel, with XF content made readable. Outputs "
        "are byte for byte those of kadenzo-cli.";
    m.attr("__version__") = kadenzo::Version();

    // The errors: Error, and ReadError and WriteError under it, each with .messages.
    const py::object error = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "kadenzo.Error", "A read or write that stopped; .messages holds its messages.",
        PyExc_Exception, nullptr));
    m.attr("Error") = error;
    m.attr("ReadError") = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "kadenzo.ReadError", "The input could not be read; .messages says why.", error.ptr(),
        nullptr));
    m.attr("WriteError") = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "kadenzo.WriteError",
        "The song could not be written (or not with these options); .messages says why.",
        error.ptr(), nullptr));

    py::class_<kadenzo::Message>(m, "Message", "A message of a read or write.")
        .def_property_readonly("kind", [](const kadenzo::Message& x) { return KindWord(x.kind); })
        .def_property_readonly(
            "kind_text", [](const kadenzo::Message& x) { return Text(std::string(x.KindText())); })
        .def_property_readonly("text", [](const kadenzo::Message& x) { return Text(x.text); })
        .def_property_readonly("explanation",
                               [](const kadenzo::Message& x) { return Text(x.explanation); })
        .def_property_readonly("where", [](const kadenzo::Message& x) { return Text(x.where); })
        .def_property_readonly("chunk", [](const kadenzo::Message& x) { return x.chunk; })
        .def_property_readonly("track", [](const kadenzo::Message& x) { return Part(x.track); })
        .def_property_readonly("tick", [](const kadenzo::Message& x) { return Part(x.tick); })
        .def_property_readonly("byte", [](const kadenzo::Message& x) { return Part(x.byte); })
        .def_property_readonly("line", [](const kadenzo::Message& x) { return Part(x.line); })
        .def("__str__", [](const kadenzo::Message& x) { return Text(x.Line()); })
        .def("__repr__", [](const kadenzo::Message& x) {
            return py::str("<kadenzo.Message {}: {!r}>").format(KindWord(x.kind), Text(x.Line()));
        });

    py::class_<kadenzo::Event>(m, "Event", "One event of a track.")
        .def_readonly("tick", &kadenzo::Event::tick)
        .def_property_readonly("time", [](const kadenzo::Event& e) { return Text(e.time); })
        .def_property_readonly("channel", [](const kadenzo::Event& e) { return Part(e.channel); })
        .def_property_readonly(
            "kind", [](const kadenzo::Event& e) { return std::string(kadenzo::KindName(e.kind)); })
        .def_property_readonly("bytes", [](const kadenzo::Event& e) { return py::bytes(e.bytes); })
        .def_property_readonly("slg", [](const kadenzo::Event& e) { return Text(e.slg); })
        .def("__repr__", [](const kadenzo::Event& e) {
            return py::str("<kadenzo.Event {} {} {}>")
                .format(Text(e.time), std::string(kadenzo::KindName(e.kind)),
                        py::bytes(e.bytes).attr("hex")(" "));
        });

    py::class_<PyTrack>(m, "Track", "A track or XF chunk of a song.")
        .def_property_readonly("number", [](const PyTrack& t) { return t.track.number; })
        .def_property_readonly("chunk", [](const PyTrack& t) { return t.track.chunk; })
        .def_property_readonly("name", [](const PyTrack& t) { return Text(t.track.name); })
        .def_property_readonly("event_count", [](const PyTrack& t) { return t.track.events; })
        .def_property_readonly(
            "events", [](const PyTrack& t) { return EventsOf(*t.song, t.track.number, {}); },
            "The track's events in song order (made anew at each access).")
        .def(
            "events_with",
            [](const PyTrack& t, bool noComment, const std::string& centerC) {
                return EventsOf(*t.song, t.track.number, Settings(noComment, false, centerC));
            },
            py::kw_only(), py::arg("no_comment") = false, py::arg("center_c") = "C3",
            "The events with their SLG lines written with these settings.")
        .def("__len__", [](const PyTrack& t) { return t.track.events; })
        .def("__repr__", [](const PyTrack& t) {
            return py::str("<kadenzo.Track {} {} {!r}, {} events>")
                .format(t.track.chunk, t.track.number, Text(t.track.name), t.track.events);
        });

    py::class_<PySong, SongPtr>(m, "Song", "A song read by kadenzo.read().")
        .def_property_readonly("name", [](PySong& s) { return Text(s.Facts().name); })
        .def_property_readonly(
            "type",
            [](PySong& s) { return s.Facts().type == kadenzo::FileType::SLG ? "slg" : "smf"; })
        .def_property_readonly("format", [](PySong& s) { return s.Facts().format; })
        .def_property_readonly("time_base", [](PySong& s) { return s.Facts().timeBase; })
        .def_property_readonly("division", [](PySong& s) { return s.Facts().division; })
        .def_property_readonly("event_count", [](PySong& s) { return s.Facts().events; })
        .def_property_readonly("has_xfih", [](PySong& s) { return s.Facts().hasXFIH; })
        .def_property_readonly("has_xfkm", [](PySong& s) { return s.Facts().hasXFKM; })
        .def_property_readonly("is_xfih", [](PySong& s) { return s.Facts().isXFIH; })
        .def_property_readonly("is_xfkm", [](PySong& s) { return s.Facts().isXFKM; })
        .def_property_readonly("tracks", [](const SongPtr& s) { return TrackList(s, false); })
        .def_property_readonly("xfih", [](const SongPtr& s) { return XFChunk(s, kadenzo::kXFIH); })
        .def_property_readonly("xfkm", [](const SongPtr& s) { return XFChunk(s, kadenzo::kXFKM); })
        .def_property_readonly(
            "messages",
            [](PySong& s) {
                return MessageList(
                    s.Locked([](kadenzo::Song& song) { return song.ReadMessages(); }));
            },
            "The messages of the read (cautions and notes; a stop raised ReadError).")
        .def_property_readonly(
            "write_messages",
            [](PySong& s) {
                return MessageList(s.Locked([&s](kadenzo::Song&) { return s.writeMessages; }));
            },
            "The messages of the last to_slg, to_smf or write.")
        .def(
            "to_slg",
            [](PySong& s, std::optional<int> format, bool byChannel, bool xfText, bool lyrics,
               bool noComment, bool endTime, const std::string& centerC) {
                const kadenzo::WriteOptions options =
                    Options(kadenzo::FileType::SLG, format, byChannel, xfText, lyrics,
                            Settings(noComment, endTime, centerC));
                std::string out;
                s.Write([&](kadenzo::Song& song) { return song.WriteBytes(out, options); });
                return Text(out);
            },
            py::kw_only(), py::arg("format") = py::none(), py::arg("by_channel") = false,
            py::arg("xf_text") = false, py::arg("lyrics") = false, py::arg("no_comment") = false,
            py::arg("end_time") = false, py::arg("center_c") = "C3", "The song as an SLG document.")
        .def(
            "to_smf",
            [](PySong& s, std::optional<int> format, bool byChannel, bool xfText, bool lyrics) {
                const kadenzo::WriteOptions options =
                    Options(kadenzo::FileType::SMF, format, byChannel, xfText, lyrics, {});
                std::string out;
                s.Write([&](kadenzo::Song& song) { return song.WriteBytes(out, options); });
                return py::bytes(out);
            },
            py::arg("format") = py::none(), py::arg("by_channel") = false,
            py::arg("xf_text") = false, py::arg("lyrics") = false,
            "The song as a Standard MIDI File.")
        .def(
            "write",
            [](PySong& s, const py::object& path, std::optional<std::string> type,
               std::optional<int> format, bool byChannel, bool xfText, bool lyrics, bool noComment,
               bool endTime, const std::string& centerC) {
                const std::string target = PathOf(path);
                const kadenzo::WriteOptions options =
                    Options(TypeFrom(type, target), format, byChannel, xfText, lyrics,
                            Settings(noComment, endTime, centerC));
                return MessageList(s.Write([&](kadenzo::Song& song) {
                                        return song.Write(target, options);
                                    }).messages);
            },
            py::arg("path"), py::kw_only(), py::arg("type") = py::none(),
            py::arg("format") = py::none(), py::arg("by_channel") = false,
            py::arg("xf_text") = false, py::arg("lyrics") = false, py::arg("no_comment") = false,
            py::arg("end_time") = false, py::arg("center_c") = "C3",
            "Writes the song to a file (its type from the name's extension unless given); "
            "returns the messages.")
        .def("__repr__", [](PySong& s) {
            const kadenzo::Facts f = s.Facts();
            return py::str("<kadenzo.Song {!r} {} format {}, {} tracks>")
                .format(Text(f.name), f.type == kadenzo::FileType::SLG ? "SLG" : "SMF", f.format,
                        f.tracks);
        });

    m.def("read", &Read, py::arg("source"), py::kw_only(), py::arg("center_c") = "C3",
          py::arg("name") = "",
          "Reads a song from a path (str or os.PathLike) or from bytes (an SMF or an SLG "
          "document); raises ReadError when it cannot be read.");

    m.def(
        "convert",
        [](const py::object& src, const py::object& dst, std::optional<std::string> type,
           std::optional<int> format, bool byChannel, bool xfText, bool lyrics, bool noComment,
           bool endTime, const std::string& centerC) {
            const std::string input = PathOf(src), output = PathOf(dst);
            const kadenzo::WriteOptions options =
                Options(TypeFrom(type, output), format, byChannel, xfText, lyrics,
                        Settings(noComment, endTime, centerC));
            kadenzo::Result result;
            {
                py::gil_scoped_release release;
                result = kadenzo::Convert(input, output, options);
            }
            RaiseFor(result);
            return MessageList(result.messages);
        },
        py::arg("src"), py::arg("dst"), py::kw_only(), py::arg("type") = py::none(),
        py::arg("format") = py::none(), py::arg("by_channel") = false, py::arg("xf_text") = false,
        py::arg("lyrics") = false, py::arg("no_comment") = false, py::arg("end_time") = false,
        py::arg("center_c") = "C3",
        "Converts a file as kadenzo-cli SRC -o DST does (the output type from DST's extension "
        "unless given); returns the messages, raises ReadError or WriteError.");
}
