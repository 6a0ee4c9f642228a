// An X file read into memory: the templates it may use (the registered ones and its own) and
// its data objects with their children. A data object's member values are packed in file
// order with no padding: WORD 2 bytes, DWORD 4, FLOAT 4, DOUBLE 8, CHAR/UCHAR 1, and strings
// inline as zero-terminated bytes; members of template type are packed in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/model/d3dx/x_token.h"
#include "platform/win_types.h"

namespace d3dx {

struct XTemplate;

struct XMember {
  XTok primitive = XTok::End;              // a primitive type, or End for a template member
  std::shared_ptr<const XTemplate> type;   // the template of a template member
  std::string name;
  bool isArray = false;
  // Each dimension is a constant or the index of an earlier member holding the count.
  struct Dimension {
    std::uint32_t constant = 0;
    int member = -1;
  };
  std::vector<Dimension> dimensions;
};

struct XTemplate {
  std::string name;
  GUID guid;
  std::vector<XMember> members;
  // The fewest values one instance reads; 0 means an instance may read nothing at all.
  std::uint64_t minValues = 0;
  int depth = 1;  // nesting of template members
};

// Templates by name (the data objects name their type) and by GUID.
class XTemplateSet {
 public:
  void Add(std::shared_ptr<const XTemplate> t);
  const XTemplate* FindByName(const std::string& name) const;
  std::shared_ptr<const XTemplate> FindShared(const std::string& name) const;
  const XTemplate* FindByGuid(const GUID& guid) const;
  std::size_t size() const { return byName_.size(); }

 private:
  std::map<std::string, std::shared_ptr<const XTemplate>> byName_;
};

struct XData {
  std::shared_ptr<const XTemplate> type;
  std::string name;
  bool hasId = false;
  GUID id;
  std::vector<std::uint8_t> bytes;
  // Children in file order; a reference child points at an object declared elsewhere.
  struct Child {
    XData* object = nullptr;
    bool isReference = false;
  };
  std::vector<Child> children;

  const GUID& TypeGuid() const { return type->guid; }
  bool Is(const GUID& guid) const { return type->guid == guid; }
};

struct XDocument {
  XTemplateSet templates;
  std::vector<std::unique_ptr<XData>> objects;  // owns every object
  std::vector<XData*> topLevel;
};

// Reads a whole X file (text or binary, header included) using `registered` plus the
// file's own templates. On failure returns a D3DXFERR code and a message with the place.
HRESULT ParseXFile(const void* data, std::size_t size, const XTemplateSet& registered, XDocument* out,
                   std::string* error);

// Adds the templates of a template-only X file (such as "xof 0303txt 0032\ntemplate ...").
HRESULT RegisterXTemplates(XTemplateSet* set, const void* data, std::size_t size, std::string* error);

// The standard templates every X file may use without declaring them.
const XTemplateSet& StandardXTemplates();

}  // namespace d3dx
