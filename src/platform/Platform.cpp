/*
 * Turns messages and read positions into text: StderrSink joins the kind's translated name from
 * KindText, the message, its explanation and the bracketed place into one line, and
 * ReadPosition::Text builds that place; the Mac file-code calls do nothing.
 */
#include "Platform.h"

#include <cstdio>

#include "platform/Tr.h"

namespace Message {

void StderrSink::Show(Kind kind, const std::string& message, const std::string& explanation,
                      const std::string& where) {
    std::string line = KindText(kind);
    // Plain has an empty kind text, so its line starts with the message itself.
    if (!line.empty()) line += ": ";
    line += message;
    if (!explanation.empty()) line += " " + explanation;
    if (!where.empty()) line += " (" + where + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
}

const char* KindText(Kind kind) {
    switch (kind) {
        case Kind::Stop:
            return Tr("中止");
        case Kind::Caution:
            return Tr("警告");
        case Kind::Note:
            return Tr("注意");
        case Kind::Plain:
            break;
    }
    return "";
}

std::string ReadPosition::Text() const {
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    // Tracks are shown counted from 1; widening first keeps INT32_MAX from overflowing. kNoTrack
    // and other negatives add nothing.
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

}  // namespace Message

namespace Platform {

void SetMacFileCodes(const std::string&, const std::string&, const std::string&) {}
FourCC GetMacCreator(const std::string&) {
    return {0, 0, 0, 0};
}
bool HasMacFileCodes() {
    return false;
}

}  // namespace Platform
