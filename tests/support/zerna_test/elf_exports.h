// The symbols a module file makes visible to other modules, read from its ELF dynamic symbol table
// (tests of what a module exports).
#pragma once

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zerna_test {

// One exported symbol. When abi::__cxa_demangle fails (nonzero status), for example on a plain C
// name, `demangled` holds the raw name instead.
struct Symbol {
  std::string name;       // as in the file
  std::string demangled;  // the C++ name, or `name`
};

// The symbols a 64-bit ELF module defines and makes visible to other modules.
inline std::vector<Symbol> exported_symbols(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // True when the byte range [offset, offset + size) lies inside the file. Comparing size with
  // file.size() - offset avoids overflowing offset + size. For example, in a 100-byte file, offset
  // 96 with size 8 gives 8 <= 4, which is false.
  auto fits = [&](std::size_t offset, std::size_t size) {
    return offset <= file.size() && size <= file.size() - offset;
  };
  if (!fits(0, sizeof(Elf64_Ehdr)) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
      file[EI_CLASS] != ELFCLASS64) {
    *error = "not a 64-bit ELF file";
    return {};
  }
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof(header));
  // Reads section header i, or returns an all-zero header when it falls outside the file. Its
  // sh_type is then SHT_NULL, so the loop below skips it.
  auto section = [&](std::size_t i) {
    Elf64_Shdr s{};
    if (fits(header.e_shoff + i * sizeof(Elf64_Shdr), sizeof(Elf64_Shdr))) {
      std::memcpy(&s, file.data() + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof(s));
    }
    return s;
  };
  std::vector<Symbol> out;
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symtab = section(i);
    if (symtab.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr strtab = section(symtab.sh_link);
    // Starts at entry 1 because entry 0 of an ELF symbol table is the reserved null symbol.
    for (std::size_t k = 1; k * sizeof(Elf64_Sym) < symtab.sh_size; ++k) {
      Elf64_Sym sym;
      if (!fits(symtab.sh_offset + k * sizeof(Elf64_Sym), sizeof(sym))) break;
      std::memcpy(&sym, file.data() + symtab.sh_offset + k * sizeof(Elf64_Sym), sizeof(sym));
      const int bind = ELF64_ST_BIND(sym.st_info);
      const int visibility = ELF64_ST_VISIBILITY(sym.st_other);
      // Skips symbols the module only imports (SHN_UNDEF), local bindings, hidden or internal
      // visibility, and names whose first byte lies outside the file.
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED) || !fits(strtab.sh_offset + sym.st_name, 1)) {
        continue;
      }
      const char* name = file.data() + strtab.sh_offset + sym.st_name;
      int status = 0;
      std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                           &std::free);
      out.push_back({name, status == 0 && demangled ? demangled.get() : name});
    }
  }
  // `error` is written only on failure, and then without a null check, so callers must pass a
  // valid pointer.
  if (out.empty()) *error = "no dynamic symbols found";
  return out;
}

}  // namespace zerna_test
