/*
 * Splits a UTF-16 command line into arguments, quotes a single argument, and converts text to
 * UTF-8. EntryArguments chains the first and last: it splits the line, drops the program name and
 * converts the rest. Splitting and quoting must keep to the same backslash and quote rules, or a
 * quoted argument would not come back unchanged.
 */
#include "command_line.h"

namespace runner {

namespace {
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> args;
    size_t i = 0;
    const size_t n = line.size();
    // An empty line gives no program name either, and line[0] below needs at least one character.
    if (n == 0)
        return args;

    // The program name takes no escapes.
    std::u16string program;
    if (line[0] == u'"') {
        i = 1;
        while (i < n && line[i] != u'"')
            program += line[i++];
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(line[i]))
            program += line[i++];
    }
    args.push_back(std::move(program));
    // There may be no blank to skip: "a"b gives the program a and the argument b.
    while (i < n && isBlank(line[i]))
        ++i;

    // quotes counts the quote run state: 0 outside quotes, 1 inside, 2 after a "" pair.
    int quotes = 0;
    // Backslashes are held back until the next character shows whether they stand before a quote.
    size_t backslashes = 0;
    std::u16string current;
    bool inArgument = false;
    while (i < n) {
        const char16_t c = line[i];
        if (isBlank(c) && quotes == 0) {
            current.append(backslashes, u'\\');
            backslashes = 0;
            args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            while (i < n && isBlank(line[i]))
                ++i;
            continue;
        }
        inArgument = true;
        if (c == u'\\') {
            ++backslashes;
            ++i;
            continue;
        }
        if (c == u'"') {
            // Three backslashes and a quote: 3 / 2 = 1 backslash is kept, and the odd one makes
            // the quote literal.
            current.append(backslashes / 2, u'\\');
            if (backslashes % 2 == 0) {
                ++quotes;
            } else {
                current += u'"';
            }
            backslashes = 0;
            ++i;
            // A run of quotes: every third one is literal.
            while (i < n && line[i] == u'"') {
                // In "a""b" the first quote sets 1, the next two count to 2 and 3: one literal
                // quote is added and quoting ends, giving a"b.
                if (++quotes == 3) {
                    current += u'"';
                    quotes = 0;
                }
                ++i;
            }
            // An opening and a closing quote in one run cancel out, so a blank after them ends the
            // argument.
            if (quotes == 2)
                quotes = 0;
            continue;
        }
        current.append(backslashes, u'\\');
        backslashes = 0;
        current += c;
        ++i;
    }
    // A final "" still yields an empty argument, while trailing blanks yield none. An unclosed
    // quote runs to the end of the line.
    if (inArgument) {
        current.append(backslashes, u'\\');
        args.push_back(std::move(current));
    }
    return args;
}

std::u16string QuoteArgument(std::u16string_view argument) {
    // An empty argument is quoted as well, since it would otherwise vanish when the line is split.
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos)
        return std::u16string(argument);
    std::u16string out = u"\"";
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // One backslash before a quote becomes 1 * 2 + 1 = 3, which splitting turns back into
            // one backslash and a literal quote.
            out.append(backslashes * 2 + 1, u'\\');
        } else {
            out.append(backslashes, u'\\');
        }
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote are doubled so it stays a closing quote.
    out.append(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half is used up
            // here, so the index moves on once more.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> EntryArguments(const std::optional<std::u16string> &commandLine) {
    std::vector<std::string> out;
    if (!commandLine)
        return out;
    const auto args = SplitCommandLine(*commandLine);
    for (size_t i = 1; i < args.size(); ++i)
        out.push_back(Utf16ToUtf8(args[i]).value_or(std::string()));
    return out;
}

}  // namespace runner
