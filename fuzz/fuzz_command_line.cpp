// The command-line splitter: any UTF-16 line splits, and arguments quoted back split to themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::u16string line(size / 2, u'\0');
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));

    const std::vector<std::u16string> args = runner::SplitCommandLine(line);
    FUZZ_CHECK(line.empty() == args.empty());
    (void)runner::EntryArguments(line);
    for (const auto &arg : args)
        (void)runner::Utf16ToUtf8(arg);

    // Round trip of everything after the program name behind a plain program name.
    if (args.size() > 1) {
        std::u16string rebuilt = u"prog";
        for (size_t i = 1; i < args.size(); ++i)
            rebuilt += u' ' + runner::QuoteArgument(args[i]);
        const auto again = runner::SplitCommandLine(rebuilt);
        FUZZ_CHECK(again.size() == args.size());
        for (size_t i = 1; i < args.size(); ++i)
            FUZZ_CHECK(again[i] == args[i]);
    }
    return 0;
}
