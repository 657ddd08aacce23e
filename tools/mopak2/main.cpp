// mopak2: packs a file into the LZH format of the setup diskettes, or expands one.
//
//   mopak2 pack SOURCE [TARGET]     (TARGET defaults to SOURCE with its last character as _)
//   mopak2 expand SOURCE TARGET
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "default_target.h"
#include "lzh_messages.h"
#include "mopak2.h"
#if !defined(_WIN32)
#include "platform/hosted/charset.h"
#endif

namespace {

// The library takes Windows (ANSI) texts; on the hosted platform the arguments are UTF-8, on
// Windows they already are ANSI.
std::optional<std::string> AnsiName(const std::string& name) {
#if defined(_WIN32)
    std::optional<std::string> ansi = name;
#else
    auto ansi = hosted::FromUtf8(name, hosted::Charset::Ansi);
#endif
    if (!ansi)
        std::fprintf(stderr,
                     "mopak2: %s: the name has characters outside the Windows character set\n",
                     name.c_str());
    return ansi;
}

int Run(const std::string& source, const std::string& target, const char* mode) {
    auto ansiSource = AnsiName(source);
    auto ansiTarget = AnsiName(target);
    if (!ansiSource || !ansiTarget) return mopak2_tool::EXIT_USAGE;
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
    LZH(ansiSource->c_str(), ansiTarget->c_str(), mode, &status, &sourceSize, &targetSize);
    if (status != LZH_OK) {
        std::fprintf(stderr, "mopak2: %s\n",
                     mopak2_tool::FailureMessage(status, source, target).c_str());
        return mopak2_tool::ExitCodeOf(status);
    }
    std::printf("%s (%ld bytes) -> %s (%ld bytes)\n", source.c_str(), static_cast<long>(sourceSize),
                target.c_str(), static_cast<long>(targetSize));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Packs files into the LZH format of the setup diskettes and expands them."};
    app.footer(mopak2_tool::ExitCodeTable());
    app.require_subcommand(1);

    std::string source;
    std::string target;
    CLI::App* pack = app.add_subcommand("pack", "Pack SOURCE into TARGET");
    pack->add_option("SOURCE", source, "file to pack")->required();
    pack->add_option("TARGET", target,
                     "packed file (default: SOURCE with its last character replaced by _)");
    CLI::App* expand = app.add_subcommand("expand", "Expand the packed file SOURCE into TARGET");
    expand->add_option("SOURCE", source, "packed file")->required();
    expand->add_option("TARGET", target, "expanded file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return mopak2_tool::EXIT_USAGE;
    }
    if (pack->parsed()) {
        if (target.empty()) target = mopak2_tool::DefaultPackedName(source);
        return Run(source, target, "E");
    }
    return Run(source, target, "D");
}
