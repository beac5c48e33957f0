// PM_Object: the host's property model. It loads a property file (such as a printer description
// file, ".DRC") into a tree of nodes and answers questions about it by path: which nodes lie under a
// node (PM_Iterator), and the size and text of a property.
//
// Paths use the separator given at load, which is always "\": "\DPIA_directory\QZ46X86X-44\info".
// The root is "\". Names compare case-sensitively.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <plotcfg/vt_error_handler.h>
#include <plotcfg/vt_object.h>
#include <plotcfg/vt_smart_pointer.h>
#include <plotcfg/vt_string.h>
#include <win/types.h>

#include "export.h"
#include "pm_tree.h"

// Message ids of the property library's errors (host messages: they carry no resource module).
enum PM_Message_Id : int {
  PM_Message_Bad_Argument = 20,     // a null path or buffer, a file type other than 5, a separator other than "\"
  PM_Message_Cannot_Open = 21,      // the file is missing, unreadable or too large
  PM_Message_Malformed = 22,        // the file breaks the format; the detail gives line and reason
  PM_Message_Bad_Description = 23,  // a well-formed description file that does not describe a plotter
};

// The file type of printer description files, the only one PM_Object reads.
inline constexpr int kPM_File_Type_Description = 5;
// The only path separator.
inline constexpr wchar_t kPM_Path_Separator[] = L"\\";

class PM_Iterator;

class PM_API PM_Object : public VT_Object {
 public:
  PM_Object();
  // Keeps a reference to the error handler (which may be empty); the object itself reports nothing
  // there: its failures are exceptions.
  explicit PM_Object(VT_Smart_Pointer<VT_Error_Handler> error_handler);
  ~PM_Object() override;
  PM_Object(const PM_Object&) = delete;
  PM_Object& operator=(const PM_Object&) = delete;

  // Loads the property file at `path` (a Windows path), of type `file_type` (only 5) with the path
  // separator `separator` (only "\"), replacing what was loaded before.
  // On failure THROWS A POINTER to a heap VT_Exception (a VT_Error; the catcher deletes it) and keeps
  // what was loaded before: message PM_Message_Bad_Argument, PM_Message_Cannot_Open (detail: the
  // path) or PM_Message_Malformed (detail: "line N: reason (path)"). Only when even that exception
  // cannot be allocated does std::bad_alloc leave instead.
  void load(const wchar_t* path, int file_type, const wchar_t* separator);

  // A new iterator over the nodes below the node at `path` (the caller deletes it): level 1 walks
  // the node's children, level n also their descendants down to n levels (depth first, in file
  // order), level -1 all of them. Null when nothing is loaded, the path names no group, the level is
  // 0 or below -1, or no memory is left.
  PM_Iterator* newIterator(const wchar_t* path, int level) const;

  // Size in bytes of the property's text as two-byte characters, without a terminator (so a buffer
  // of size / 2 + 1 wide characters holds the text and its terminator). -1 when the path names no
  // property or `level` is not -1 (-1: the path is a full path from the root, the only form).
  LONG getPropertySize(const wchar_t* path, int level) const;

  // Copies the property's text into `buffer`, which has room for `byte_size` / 2 characters: at
  // most that many are written, and a terminator only after a text shorter than that (the caller
  // keeps one more character for it, as getPropertySize's size tells). True when the whole text was
  // copied; false when the path names no property, `level` is not -1, buffer is null or byte_size
  // is negative (buffer untouched), or the text was cut to fit.
  bool GetProperty(const wchar_t* path, wchar_t* buffer, LONG byte_size, int level) const;

  // The loaded tree (null before the first successful load), and the path it came from.
  const PM_Node* root() const { return m_tree.get(); }
  const VT_String& get_path() const { return m_path; }
  VT_Smart_Pointer<VT_Error_Handler> get_error_handler() const { return m_error_handler; }

  // The node at a full path ("\" is the root), or null.
  const PM_Node* find_node(const wchar_t* path) const;

 private:
  VT_Smart_Pointer<VT_Error_Handler> m_error_handler;
  std::shared_ptr<const PM_Node> m_tree;
  VT_String m_path;
};

// Walks the nodes below one node. It keeps the loaded tree alive, so it stays valid when its
// PM_Object loads another file or is deleted.
class PM_API PM_Iterator : public VT_Object {
 public:
  ~PM_Iterator() override;
  PM_Iterator(const PM_Iterator&) = delete;
  PM_Iterator& operator=(const PM_Iterator&) = delete;

  // The next node: its name (for nodes below the first level, the path from the iterated node, as
  // "child\grandchild") and its PM_Node_Type. False at the end: the name is then empty and the type
  // 0. Also false, with nothing more to come, when no memory is left for the name.
  bool nextNode(VT_String& name, int& type);

 private:
  friend class PM_Object;
  PM_Iterator(std::shared_ptr<const PM_Node> tree, const PM_Node* start, int level);

  struct Frame {
    const PM_Node* node;
    std::size_t next;
  };
  std::shared_ptr<const PM_Node> m_tree;
  std::vector<Frame> m_stack;
  int m_level;
};

// The separator of compound texts: "first|second".
inline constexpr wchar_t kPM_Compound_Separator = L'|';

// Splits a compound text at its first separator into the text before it and the text after it
// (either may be empty; the second keeps any further separator). False, with both emptied, when
// `compound` is null or holds no separator.
PM_API bool extract_compound_str_ex(const wchar_t* compound, VT_String& first, VT_String& second);
