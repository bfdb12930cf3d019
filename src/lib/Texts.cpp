#include "lib/Texts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>

#include "platform/Language.h"

namespace kadenzo {

namespace {

// The program's choice, for every song of the process (a value, never a pointer: a call reads it
// once as it starts).
constinit std::atomic<int> gChosenLanguage{static_cast<int>(Language::Automatic)};

}  // namespace

void SetLanguage(Language language) {
    gChosenLanguage.store(static_cast<int>(language));
}

Language ChosenLanguage() {
    return static_cast<Language>(gChosenLanguage.load());
}

Language TextLanguage() {
    return detail::CurrentLanguage();
}

namespace detail {

Language CurrentLanguage() {
    switch (ChosenLanguage()) {
        case Language::Japanese:
            return Language::Japanese;
        case Language::English:
            return Language::English;
        case Language::Automatic:
            break;
    }
    // The locale's variables, read as the command line reads them; nothing is set.
    return ::Language::FromLocale(::Language::FromEnvironment()) == ::Language::Code::English
               ? Language::English
               : Language::Japanese;
}

namespace {

// ---------------------------------------------------------------- the English catalogue

// A GNU message catalogue (.mo) read in place: its originals are sorted, so a text is found by
// halving. An original of a text with plural forms is "text\0plural", its translation
// "form0\0form1".
class Catalogue {
public:
    Catalogue(const unsigned char* data, size_t size) : data_(data), size_(size) {
        if (size_ < 28) return;
        const uint32_t magic = Word(0);
        if (magic == 0x950412de) {
            swapped_ = false;
        } else if (magic == 0xde120495) {
            swapped_ = true;
        } else {
            return;
        }
        count_ = Word(8);
        originals_ = Word(12);
        translations_ = Word(16);
        if (originals_ + 8ull * count_ > size_ || translations_ + 8ull * count_ > size_) count_ = 0;
    }

    // The translation of text (its forms, joined by "\0"); empty when there is none.
    std::string_view Find(std::string_view text) const {
        size_t low = 0, high = count_;
        while (low < high) {
            const size_t middle = (low + high) / 2;
            const std::string_view original = First(String(originals_, middle));
            const int order = Compare(text, original);
            if (order == 0) return String(translations_, middle);
            if (order < 0)
                high = middle;
            else
                low = middle + 1;
        }
        return {};
    }

private:
    uint32_t Word(size_t at) const {
        uint32_t w;
        std::memcpy(&w, data_ + at, 4);
        return swapped_ ? __builtin_bswap32(w) : w;
    }
    std::string_view String(uint32_t table, size_t i) const {
        const uint32_t length = Word(table + 8 * i), offset = Word(table + 8 * i + 4);
        if (uint64_t(offset) + length > size_) return {};
        return {reinterpret_cast<const char*>(data_ + offset), length};
    }
    static std::string_view First(std::string_view s) { return s.substr(0, s.find('\0')); }
    // The catalogue's order: bytes compared unsigned, as strcmp does.
    static int Compare(std::string_view a, std::string_view b) {
        const size_t n = std::min(a.size(), b.size());
        const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
        if (c != 0) return c;
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }

    const unsigned char* data_;
    size_t size_;
    bool swapped_ = false;
    uint32_t count_ = 0;
    uint32_t originals_ = 0;
    uint32_t translations_ = 0;
};

Catalogue EnglishCatalogue() {
    return Catalogue(kEnglishCatalogue, kEnglishCatalogueSize);
}

// The English form of a translation for a count: English's plural rule (one, other).
std::string_view Form(std::string_view forms, uint64_t count) {
    const size_t zero = forms.find('\0');
    if (zero == std::string_view::npos) return forms;
    return count == 1 ? forms.substr(0, zero) : forms.substr(zero + 1);
}

// ---------------------------------------------------------------- templates

// Whether text is the template filled with values: the values (by number, %1 first) when it is.
// A number that stands twice takes the same value both times.
bool Match(std::string_view pattern, std::string_view text, std::vector<std::string>& values) {
    struct Part {
        std::string_view literal;  // what stands before the value
        int value;                 // -1 for the last part, which has none
    };
    // Most templates fail at once on what stands before their first value or after their last.
    const size_t first = pattern.find('%');
    if (first == std::string_view::npos) return pattern == text;
    if (text.substr(0, first) != pattern.substr(0, first)) return false;
    const size_t last = pattern.rfind('%');
    const std::string_view tail = pattern.substr(std::min(pattern.size(), last + 2));
    if (text.size() < tail.size() || text.substr(text.size() - tail.size()) != tail) return false;
    std::array<Part, 11> parts;
    size_t count = 0;
    size_t from = 0;
    int highest = 0;
    for (size_t i = 0; i + 1 < pattern.size() && count + 1 < parts.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const int n = pattern[i + 1] - '1';
            parts[count++] = {pattern.substr(from, i - from), n};
            highest = std::max(highest, n + 1);
            from = i + 2;
            ++i;
        }
    if (count == 0) return pattern == text;
    parts[count++] = {pattern.substr(from), -1};
    std::vector<std::string_view> found(static_cast<size_t>(highest));
    std::vector<bool> set(static_cast<size_t>(highest));
    // Tries each place where the literal after a value stands, the nearest first.
    const auto match = [&](auto& self, size_t part, size_t at) -> bool {
        const Part& p = parts[part];
        if (text.substr(at, p.literal.size()) != p.literal) return false;
        at += p.literal.size();
        if (p.value < 0) return at == text.size();
        const std::string_view next = parts[part + 1].literal;
        const auto v = static_cast<size_t>(p.value);
        const auto tryEnd = [&](size_t end) {
            const std::string_view value = text.substr(at, end - at);
            const bool wasSet = set[v];
            if (wasSet && found[v] != value) return false;
            const std::string_view before = found[v];
            found[v] = value;
            set[v] = true;
            if (self(self, part + 1, end)) return true;
            found[v] = before;
            set[v] = wasSet;
            return false;
        };
        if (parts[part + 1].value < 0) {
            // The last value runs to the literal that ends the text.
            if (text.size() < at + next.size()) return false;
            return tryEnd(text.size() - next.size());
        }
        for (size_t end = at; end <= text.size(); ++end) {
            if (!next.empty()) {
                end = text.find(next, end);
                if (end == std::string_view::npos) return false;
            }
            if (tryEnd(end)) return true;
        }
        return false;
    };
    if (!match(match, 0, 0)) return false;
    values.assign(found.begin(), found.end());
    return true;
}

// The template with %1 ... %9 replaced by the values, as the core's Tr fills them.
std::string Fill(std::string_view pattern, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// How much of a template is its own text rather than values.
size_t Literal(std::string_view pattern) {
    size_t n = pattern.size();
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') n -= 2;
    return n;
}

// Whether an entry fits a message: its text filled, and its explanation where it asks for one.
// The best fit is the text itself, else the template with the most text of its own (a template
// such as "%1として変換します。" stands inside others).
template <class Fits>
const TextEntry* BestEntry(std::string_view text, std::vector<std::string>& values, Fits fits) {
    const TextEntry* best = nullptr;
    size_t bestLiteral = 0;
    std::vector<std::string> found;
    for (const TextEntry& entry : CoreTexts()) {
        if (!fits(entry)) continue;
        if (text == entry.japanese) {
            values.clear();
            return &entry;
        }
        if (!Match(entry.japanese, text, found)) continue;
        const size_t literal = Literal(entry.japanese);
        if (!best || literal > bestLiteral) {
            best = &entry;
            bestLiteral = literal;
            values = found;
        }
    }
    return best;
}

// The entry of the table that text fills, with its values; null when none does.
const TextEntry* Template(std::string_view text, std::vector<std::string>& values) {
    return BestEntry(text, values, [](const TextEntry&) { return true; });
}

// The count that chooses a plural form: the first value that is a whole number.
uint64_t CountOf(const std::vector<std::string>& values) {
    for (const std::string& v : values) {
        uint64_t n = 0;
        const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (error == std::errc() && end == v.data() + v.size()) return n;
    }
    return 0;
}

std::string EnglishOf(const std::string& text, int depth) {
    if (text.empty()) return text;
    const Catalogue catalogue = EnglishCatalogue();
    std::vector<std::string> values;
    if (const TextEntry* entry = Template(text, values)) {
        const std::string_view forms = catalogue.Find(entry->japanese);
        if (forms.empty()) return text;
        if (values.empty()) return std::string(Form(forms, 1));
        // A value may itself be a text of the table (a field's name said in the language of the
        // run); anything else (a number, a name from the song) stays as it is.
        for (std::string& v : values)
            if (depth < 2) v = EnglishOf(v, depth + 1);
        return Fill(Form(forms, CountOf(values)), values);
    }
    // A text of the table and the system's reason in parentheses (a failed write's explanation).
    if (depth == 0) {
        const size_t open = text.find(" (");
        if (open != std::string::npos && open > 0) {
            const std::string head = text.substr(0, open);
            if (Template(head, values) && values.empty())
                return EnglishOf(head, depth + 1) + text.substr(open);
        }
    }
    return text;
}

}  // namespace

std::string English(const std::string& text) {
    return EnglishOf(text, 0);
}

std::string CodeOf(::Message::Kind kind, const std::string& text, const std::string& explanation) {
    if (kind == ::Message::Kind::Plain) return "detail";
    std::vector<std::string> values;
    // A text with several codes has a row for each explanation before its row for any.
    const TextEntry* entry = BestEntry(text, values, [&](const TextEntry& e) {
        return e.code && (!e.explanation || explanation == e.explanation);
    });
    return entry ? entry->code : "other";
}

std::string_view KindText(MessageKind kind, Language language) {
    const char* japanese = kind == MessageKind::Stop      ? "中止"
                           : kind == MessageKind::Caution ? "警告"
                           : kind == MessageKind::Note    ? "注意"
                                                          : "";
    if (language != Language::English || !*japanese) return japanese;
    const std::string_view english = EnglishCatalogue().Find(japanese);
    return english.empty() ? std::string_view(japanese) : english;
}

}  // namespace detail

std::vector<MessageCodeInfo> MessageCodes() {
    std::vector<MessageCodeInfo> codes;
    for (const detail::TextEntry& entry : detail::CoreTexts()) {
        if (!entry.code) continue;
        const auto known = std::find_if(codes.begin(), codes.end(), [&](const MessageCodeInfo& c) {
            return c.code == entry.code;
        });
        if (known != codes.end()) continue;
        // The texts as written, %1 and all; a code given by its explanation shows both.
        std::string japanese = entry.japanese;
        std::string english = detail::English(entry.japanese);
        if (entry.explanation) {
            japanese += std::string(" ") + entry.explanation;
            english += " " + detail::English(entry.explanation);
        }
        codes.push_back({entry.code, japanese, english});
    }
    codes.push_back({"detail", "", ""});
    return codes;
}

}  // namespace kadenzo
