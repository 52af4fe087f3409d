// Writes the fuzz targets' seed corpora, made by the plug-in itself: its program and bank chunks
// and its fxp and fxb files, fresh and with a bank of distinct programs, plus truncations at the
// record and header boundaries. Also empties each target's working corpus, so every run starts
// from these seeds. Usage: nuvq_fuzz_seeds <folder>; writes <folder>/<target>/{seeds,work}.

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "UnitPlugin.h"
#include "core/FxFile.h"

using namespace nuvq_test;
namespace fs = std::filesystem;

namespace
{
bool Write(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    return WriteWholeFile((folder / name).string(), bytes);
}

// The file and its first `length` bytes for each length shorter than it.
bool WriteWithTruncations(
    const fs::path& folder, const std::string& name, const Bytes& bytes, std::initializer_list<size_t> lengths)
{
    bool ok = Write(folder, name, bytes);
    for (size_t length : lengths)
        if (length < bytes.size())
            ok = Write(folder, name + "-cut" + std::to_string(length), Bytes(bytes.begin(), bytes.begin() + length)) &&
                ok;
    return ok;
}

fs::path Target(const fs::path& root, const char* target)
{
    std::error_code ec;
    fs::remove_all(root / target, ec);
    fs::create_directories(root / target / "seeds", ec);
    fs::create_directories(root / target / "work", ec);
    return root / target / "seeds";
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path program = Target(root, "program_chunk");
    const fs::path bank = Target(root, "bank_chunk");
    const fs::path files = Target(root, "fx_file");

    Bytes distinctBytes = BankBytes(SampleBank());

    bool ok = true;
    for (const bool fresh : {true, false})
    {
        auto plugin = MakePlugin();
        if (!fresh && plugin->SetChunk(distinctBytes.data(), static_cast<VstInt32>(distinctBytes.size()), false) != 1)
        {
            std::fprintf(stderr, "the plug-in refused the bank of distinct programs\n");
            return 1;
        }
        const std::string tag = fresh ? "fresh" : "distinct";
        ok = WriteWithTruncations(program, tag + ".program", ChunkOf(*plugin, true),
                 {kProgramCodeAt, kProgramVersionAt, kProgramParamsAt, 100}) &&
            ok;
        ok = WriteWithTruncations(bank, tag + ".bank", ChunkOf(*plugin, false),
                 {1024, ProgramAt(1) + 36, kBankCurrentAt, kBankEditAt + 36, kBankSavedAt + 36}) &&
            ok;
        for (const bool isPreset : {true, false})
        {
            const std::string name = tag + (isPreset ? ".fxp" : ".fxb");
            ok = plugin->SaveFxFile((files / name).string().c_str(), isPreset, false) && ok;
            const size_t header = FxHeaderSize(isPreset);
            ok = WriteWithTruncations(
                     files, name, ReadWholeFile((files / name).string()), {header - 4, header, header + 100}) &&
                ok;
        }
    }
    if (!ok)
        std::fprintf(stderr, "could not write every seed under %s\n", root.string().c_str());
    return ok ? 0 : 1;
}
