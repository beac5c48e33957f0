// The working settings file and the per-paper store: the 8-bit tagged text that keeps the eleven
// adjustment values of every paper type at 360 and 720 dpi, its checking and parsing, the 32 blocks
// the Custom Properties dialog works on while it is open, and the small process-wide state around
// them (properties_globals.h). Everything here runs on the user-interface thread of the modal
// dialogs; nothing is locked.
//
// Safe forms beyond the file format itself (docs/settings-file.md): every copy is bounded by its
// destination, over-long texts are invalid, values are clamped to 32 bits, every rewrite of the
// working file goes through writeSettingsFileSafely (temporary file + atomic replace), and a store
// block that does not exist is never read or written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <win/types.h>

#include "properties/per_paper_values.h"
#include "properties/properties_globals.h"
#include "properties/vocabulary.h"

// ---- Limits (the buffers' sizes: properties_globals.h) -------------------------------------------
inline constexpr std::size_t kDpiSectionLimit = 8191;    // content of one dpi section (checking)
inline constexpr std::size_t kPaperSectionLimit = 1023;  // content of one paper section (checking)
inline constexpr std::size_t kValueTextLimit = 111;      // text between the tags of one value
inline constexpr std::size_t kBlockLineSize = 1024;      // a composed block line + terminator

// ---- Text operations --------------------------------------------------------------------------

// What a tag search found: content between the tags, or not both tags.
enum Tag_Search : int { tag_found = 0, tag_missing = -1 };

// tag_found and the content's first and last-plus-one offsets when `open_tag` occurs at or after
// `start` and `close_tag` after it; tag_missing (outputs untouched) otherwise.
Tag_Search findTaggedRange(const char* text, const char* open_tag, const char* close_tag, std::size_t start,
                           std::size_t* begin, std::size_t* end);
// As findTaggedRange, and on success copies the content with a terminating zero into `dest`.
// Content that does not fit into `dest_size` bytes fails; on failure `dest` is untouched.
Tag_Search copyTaggedText(const char* text, const char* open_tag, const char* close_tag, std::size_t start, char* dest,
                          std::size_t dest_size);
// True when the text has the root section and both dpi sections with all sixteen paper sections and
// all eleven value tags in each, within the limits above.
bool validateSettingsText(const char* text);
// Parses paper section `paper_index` of the colour (paper01..10) or monochrome (paper11..16) list
// out of a dpi section's content. True when the section and all eleven tags were found.
bool parsePaperSection(const char* dpi_content, bool color_list, int paper_index, const Paper_Param_Places& out);
// Parses the eleven tags of a block (at most its first kPaperBlockSize bytes) in field order,
// stopping at the first missing one (the values found before it are set). True when all were found.
// Values convert as atoi, clamped to 32 bits; a value text over kValueTextLimit counts as missing.
bool parsePaperParams(const char* block, const Paper_Param_Places& out);
// Writes the block line of `values` ("<gamma>1</gamma>...") with its terminator; the line is cut to
// `dest_size` - 1 bytes only if it could not fit, which kBlockLineSize rules out.
void formatPaperParams(char* dest, std::size_t dest_size, const Raster_Paper_Params& values);
// Copies the content of paper section `paper_section` ("paper01") of dpi section `dpi_section`
// ("dpi360") of `text` into `block` (kPaperBlockSize bytes). A missing section leaves it unchanged.
void extractPaperBlock(const char* text, const char* paper_section, const char* dpi_section, char* block);
// Extracts all 32 blocks of a text into paperBlockStore, paper by paper, 360 before 720 dpi.
void extractAllPaperBlocks(const char* text);

// The store block of a paper, or null (photo-black cartridge, a resolution other than exactly 360.0
// or 720.0, a paper index outside the colour or monochrome list).
char* paperBlockBuffer(float resolution, int32_t cartrige_opt, int32_t paper_index, int color_mode);
// Parses the paper's block into `out`; true when it held all eleven values. Without a block nothing
// is read and `out` keeps its values.
bool loadPaperParams(int32_t paper_index, float resolution, int32_t cartrige_opt, const Paper_Param_Places& out,
                     int color_mode);
// Formats `values` into the paper's block. Without a block nothing is stored.
void storePaperParams(int32_t paper_index, float resolution, int32_t cartrige_opt,
                      const Raster_Paper_Params& values, int color_mode);

// The eleven values of store block `block` (0 to 31): those its tags hold, paperDefaults for the rest.
Raster_Paper_Params paperBlockValues(std::size_t block);
// Takes the store's values as the baseline and the initial values; `from_file` says whether they
// are the working file's.
void rememberPaperBlockBaseline(bool from_file);
// The dialog starts with `values` for the paper of `block` (a block of paperBlockStore; null: none).
void rememberPaperBlockStart(const char* block, const Raster_Paper_Params& values);

// Composes the 102-line settings text into `dest` and answers its length (0 when it does not fit):
// from the paperDefaults rows, or from the matte-black store blocks (each parsed and formatted anew;
// a block that does not parse keeps the values its tags gave, the rest from paperDefaults).
std::size_t composeDefaultSettingsText(char* dest, std::size_t dest_size);
std::size_t composeStoreSettingsText(char* dest, std::size_t dest_size);

// ---- Files ------------------------------------------------------------------------------------

// The fixed settings file name of the build ("zernaQZ46X86X.px_" for version 14, else
// "zerna46X86X.px_"), and that of any host interface version.
const wchar_t* settingsFileName();
const wchar_t* settingsFileNameFor(int host_version);
// Builds settingsFolder and workingSettingsFile for the build's host interface version (10, 11: the
// folder of the plug-in's own module, the module-state instance handle; 12 to 14: the temporary
// folder). False, with both empty, when the folder cannot be had (no module handle, a path cut short,
// a folder _wsplitpath_s cannot split, no folder at all) or folder + name does not fit.
bool locateWorkingSettingsFile();
// The same rule for any host interface version and module, into the given buffers.
bool locateSettingsFileFor(int host_version, HMODULE plugin_module, wchar_t (&folder)[kSettingsPathSize],
                           wchar_t (&file)[kSettingsPathSize]);

// Thin wrappers over the system's file calls.
HANDLE openSettingsFile(const wchar_t* path);                           // existing file, read, others may read
DWORD readSettingsFile(HANDLE file, void* buffer, DWORD count);         // count when all read, else 0
DWORD writeSettingsFile(HANDLE file, const void* buffer, DWORD count);  // count when all written, else 0
void closeSettingsFile(HANDLE file);

// The one writer of the working file and of every other settings file: writes `text` to a new
// temporary file beside the target (a name nobody can guess, never through a link: see
// model/temporary_file.h), checks every write, flushes, closes and puts it in the target's place in
// one step: ReplaceFileW over an existing target (which keeps the target's permission bits and
// refuses a read-only one), a move that replaces nothing where there was none. On failure the
// target is untouched, the temporary file is removed, the answer is false and the last error says
// why (a short write: ERROR_DISK_FULL; a read-only target: ERROR_ACCESS_DENIED).
bool writeSettingsFileSafely(const wchar_t* path, const char* text, std::size_t length);
// Copies a file byte for byte through the same safe writer (export). False when the source cannot be
// read whole or the target cannot be written; the target is then untouched.
bool copySettingsFileSafely(const wchar_t* from, const wchar_t* to);

// Why a working settings file or its lock file is not the user's own regular file, so that it is
// neither read nor written (a file of another user's, a link, anything that is no file: in a shared
// temporary folder anyone may put something at those names).
enum class Foreign_Kind { none, link, folder, not_a_file, other_owner };
struct Foreign_File {
  Foreign_Kind kind = Foreign_Kind::none;
  wchar_t owner[64] = L"";  // other_owner: the owner's account name, where it can be told (else empty)
};

// Who holds the lock, where the system can tell it (the Restart Manager's list): program and process.
struct Lock_Holder {
  DWORD process = 0;  // 0: it cannot be told
  wchar_t program[64] = L"";
};

// How taking the lock went.
enum class Lock_Result {
  held,     // this dialog holds it
  busy,     // another program held it for the whole wait (holder says who, where it can be told)
  foreign,  // the lock file is not the user's own regular file (foreign says what it is)
  failed,   // it could not be opened or made (error says why)
};

// The lock that dialogs of every process take before they write a settings file, so that a write
// puts its changes onto the file as the last write left it: "<path>.lock" beside the file, opened
// for reading without sharing (the platform's share modes hold between processes), never through a
// link, made for its owner alone (nobody else can open it, so nobody else can hold it). A lock file
// that is not the user's own regular file is not used. It is waited for about ten seconds at most.
class Settings_File_Lock {
 public:
  explicit Settings_File_Lock(const wchar_t* path);
  ~Settings_File_Lock();
  Settings_File_Lock(const Settings_File_Lock&) = delete;
  Settings_File_Lock& operator=(const Settings_File_Lock&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  Lock_Result result() const { return result_; }
  const wchar_t* lock_path() const { return lock_path_; }
  const Foreign_File& foreign() const { return foreign_; }
  const Lock_Holder& holder() const { return holder_; }
  DWORD error() const { return error_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  Lock_Result result_ = Lock_Result::failed;
  wchar_t lock_path_[kSettingsPathSize + 8] = L"";
  Foreign_File foreign_;
  Lock_Holder holder_;
  DWORD error_ = 0;
};

// What is at a name, looked at without following a link there: false when there is nothing. Else
// `foreign` says what it is when it is not a regular file (a link, a folder, a FIFO or a device),
// and, with `own_only`, when it is a file of another user's; Foreign_Kind::none for the rest.
bool lookAtName(const wchar_t* path, bool own_only, Foreign_File* foreign);

// How reading the working file went.
enum class Settings_Read_Result {
  valid,       // settingsText holds the file's valid text
  invalid,     // read, but the text failed the check (or is over the limits)
  missing,     // no such file (or no such folder)
  unreadable,  // exists but could not be opened or read whole (access, sharing, short read)
  foreign,     // the working file only: not the user's own regular file; not read
};
// Reads a settings file into `dest` (zero-terminated) and checks it; `length` (when given) receives
// the bytes read, so the text can be written again byte for byte. A file of more than 32767 bytes, or
// one that does not fit `dest`, is invalid and not read. Whenever the file was not read whole, `dest`
// holds the empty text and `length` is 0.
Settings_Read_Result readSettingsText(const wchar_t* path, char* dest, std::size_t dest_size,
                                      std::size_t* length = nullptr);
// The same for the working file, which must be the user's own regular file: a link at its name (not
// followed), a folder, a FIFO or a device, or a file of another user's is `foreign` and not read;
// `foreign` (when given) says what it is.
Settings_Read_Result readWorkingSettingsText(const wchar_t* path, char* dest, std::size_t dest_size,
                                             Foreign_File* foreign = nullptr);

// How OK's rewrite of the working file went.
enum class Settings_Save_Result {
  saved,         // the file holds the store: this dialog's changes put onto the file as it was
  no_file,       // there is no working file (its folder cannot be used)
  unreadable,    // the file exists but cannot be read now: it is left as it is
  read_only,     // the file is read-only: it is left as it is
  busy,          // the lock was not had: another program is saving; the file is left as it is
  failed,        // the write failed (the last error says why): the previous file is kept
  foreign,       // the file is not the user's own regular file: it is left as it is
  lock_foreign,  // the lock file is not the user's own regular file: nothing was written
  lock_failed,   // the lock file could not be opened or made: nothing was written
};
// What went with an answer other than saved.
struct Settings_Save_Details {
  DWORD error = 0;                                 // failed, lock_failed: why (a system error code)
  bool file_existed = true;                        // whether there is a working file (kept as it was) or none
  Foreign_File foreign;                            // foreign, lock_foreign: what the file is
  Lock_Holder holder;                              // busy: who holds the lock, where it can be told
  wchar_t lock_path[kSettingsPathSize + 8] = L"";  // lock_foreign, lock_failed, busy
};
// The answer for a lock that was not had (busy, lock_foreign or lock_failed), with its details.
Settings_Save_Result lockNotHad(const Settings_File_Lock& lock, Settings_Save_Details* details);
// OK's rewrite, under the lock: the working file is read as it is now and every value is written
// again as follows: a value this dialog changed (the store's differs from paperBlockInitial) is the
// dialog's; else one that another writer changed since (the file's now differs from
// paperBlockBaseline) is the file's; else the dialog's (so the current paper's block takes what the
// dialog showed). A missing or invalid file gives way to the store whole. Once the file could be
// read, the store holds the merged values whatever the answer; once saved, they are the new
// baseline. `details` (when given) says more about an answer other than saved.
Settings_Save_Result saveStoreToWorkingFile(Settings_Save_Details* details = nullptr);
