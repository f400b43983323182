#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// Splits a command line the way Windows does for argv: the first element (the program) ends at
// the next quote when it starts with one, else at a blank; the rest follow the backslash and
// quote rules (2n backslashes + quote: n backslashes and a quote toggle; 2n+1: n backslashes and
// a literal quote; "" inside quotes: a literal quote).
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::u16string QuoteArgument(std::u16string_view argument);

// UTF-16 to UTF-8; none when the text holds an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);

// The entry arguments: every element after the program name, as UTF-8. An argument that cannot be
// converted becomes "" in its place; no command line gives no arguments.
std::vector<std::string> EntryArguments(const std::optional<std::u16string> &commandLine);

}  // namespace runner
