#include "Platform.h"

#include <cstdio>

namespace Message {
namespace {

class StderrSink : public Sink {
public:
    void Show(Kind kind, const std::string& message, const std::string& explanation) override {
        std::string line = KindText(kind);
        if (!line.empty()) line += ": ";
        line += message;
        if (!explanation.empty()) line += " " + explanation;
        std::fprintf(stderr, "%s\n", line.c_str());
    }
};

StderrSink gDefaultSink;
std::atomic<Sink*> gSink{&gDefaultSink};

}  // namespace

const char* KindText(Kind kind) {
    switch (kind) {
        case Kind::Stop:
            return "中止";
        case Kind::Caution:
            return "警告";
        case Kind::Note:
            return "注意";
        case Kind::Plain:
            break;
    }
    return "";
}

void SetSink(Sink* sink) {
    gSink = sink ? sink : &gDefaultSink;
}
Sink& CurrentSink() {
    return *gSink.load();
}

void DialogStopShow(const std::string& message, const std::string& explanation) {
    CurrentSink().Show(Kind::Stop, message, explanation);
}
void DialogCautionShow(const std::string& message, const std::string& explanation) {
    CurrentSink().Show(Kind::Caution, message, explanation);
}
void DialogNoteShow(const std::string& message, const std::string& explanation) {
    CurrentSink().Show(Kind::Note, message, explanation);
}
void MsgBox(const std::string& text) {
    CurrentSink().Show(Kind::Plain, text, {});
}
void OutOfMemory() {
    DialogStopShow("メモリが足りません。処理を中止します。");
}

ReadPosition gReadPosition;

std::string ReadPosition::Text() const {
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (track >= 0)
        add("track " + std::to_string(int64_t(track) + 1));
    else if (track == -1)
        add("XFIH");
    else if (track == -2)
        add("XFKM");
    if (line >= 0) {
        add("line " + std::to_string(line));
        return text;
    }
    if (tick >= 0) add("tick " + std::to_string(tick));
    if (offset >= 0) add("byte " + std::to_string(offset));
    return text;
}

ScopedSink::ScopedSink(Sink& sink) : previous_(gSink.exchange(&sink)) {}
ScopedSink::~ScopedSink() {
    gSink = previous_;
}

}  // namespace Message

namespace Platform {

std::atomic<YieldHook> gYieldHook{nullptr};
void SetYieldHook(YieldHook hook) {
    gYieldHook = hook;
}

void SetMacFileCodes(const std::string&, const std::string&, const std::string&) {}
FourCC GetMacCreator(const std::string&) {
    return {0, 0, 0, 0};
}
bool HasMacFileCodes() {
    return false;
}

}  // namespace Platform
