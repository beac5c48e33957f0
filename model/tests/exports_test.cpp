// The plug-in exports only what the host looks up: VD_Create_Plotter_Device, the listed members of
// the class factory, the capabilities loader and the plotter definition, and the class library's
// DLL entry. Read from the module file's dynamic symbol table.
#include <cxxabi.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Symbol {
  std::string name;       // as in the file
  std::string demangled;  // the C++ name, or `name`
};

// The symbols a 64-bit ELF module defines and makes visible to other modules.
std::vector<Symbol> exported_symbols(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto fits = [&](std::size_t offset, std::size_t size) { return offset <= file.size() && size <= file.size() - offset; };
  if (!fits(0, sizeof(Elf64_Ehdr)) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
      file[EI_CLASS] != ELFCLASS64) {
    *error = "not a 64-bit ELF file";
    return {};
  }
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof(header));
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
    for (std::size_t k = 1; k * sizeof(Elf64_Sym) < symtab.sh_size; ++k) {
      Elf64_Sym sym;
      if (!fits(symtab.sh_offset + k * sizeof(Elf64_Sym), sizeof(sym))) break;
      std::memcpy(&sym, file.data() + symtab.sh_offset + k * sizeof(Elf64_Sym), sizeof(sym));
      const int bind = ELF64_ST_BIND(sym.st_info);
      const int visibility = ELF64_ST_VISIBILITY(sym.st_other);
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
  if (out.empty()) *error = "no dynamic symbols found";
  return out;
}

bool is_listed_export(const Symbol& s) {
  static const char* const kPlain[] = {"DllMain", "VD_Create_Plotter_Device"};
  static const char* const kMembers[] = {
      "VT_RASTER_Plotter_Class_Factory::VT_RASTER_Plotter_Class_Factory(",
      "VT_RASTER_Plotter_Class_Factory::~VT_RASTER_Plotter_Class_Factory(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Caps_Loader(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Capabilities(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Configuration(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Definition(",
      "RASTER_DRC_Caps_Loader::RASTER_DRC_Caps_Loader(",
      "RASTER_DRC_Caps_Loader::Load(",
      "VT_RASTER_Plotter_Definition::CustomConfigure(",
      "VT_RASTER_Plotter_Definition::Custom_Config_UI_Available(",
      "VT_RASTER_Plotter_Definition::get_driver_hints_helpfile(",
      "VT_RASTER_Plotter_Definition::get_true_device_colors(",
  };
  for (const char* plain : kPlain) {
    if (s.name == plain) return true;
  }
  for (const char* member : kMembers) {
    if (s.demangled.rfind(member, 0) == 0) return true;
  }
  return false;
}

TEST(ExportsTest, PluginExportsNothingButItsListedEntries) {
  std::string error;
  const std::vector<Symbol> symbols = exported_symbols(ZERNA_TEST_PLUGIN, &error);
  ASSERT_TRUE(error.empty()) << error;
  bool has_entry = false;
  std::string unexpected;
  for (const Symbol& s : symbols) {
    if (s.name == "DllMain") has_entry = true;
    if (!is_listed_export(s)) unexpected += "\n  " + s.demangled + "  [" + s.name + "]";
  }
  EXPECT_TRUE(has_entry) << "the class library's DLL entry is exported";
  EXPECT_TRUE(unexpected.empty()) << "exported beyond the listed entries:" << unexpected;
}

}  // namespace
