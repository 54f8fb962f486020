// The program's resources: the table a program hands the layer, names looked up in it,
// the string table, and the pictures of icons and cursors behind their handles.
#include <cctype>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/user/internal.h"

namespace win16 {
namespace {

std::vector<driver::Picture> pictures;  // icons and cursors alike; index + 1 is the handle
const ResourceTable* programResources = nullptr;

}  // namespace

void UseProgramResources(const ResourceTable* resources) { programResources = resources; }

const ResourceTable& Resources() {
  static const ResourceTable none{};
  return programResources ? *programResources : none;
}

bool NameMatches(const ResourceName& resource, LPCSTR name) {
  if (!name) return false;
  if (IS_INTRESOURCE(name)) return !resource.text && resource.number == WORD(std::uintptr_t(name));
  if (!resource.text) return false;
  return win16::EqualsIgnoringAsciiCase(name, resource.text);
}

std::uintptr_t AddPicture(const driver::Picture& picture) {
  pictures.push_back(picture);
  return std::uintptr_t(pictures.size());
}

const driver::Picture* PictureOf(const void* handle) {
  const std::uintptr_t index = std::uintptr_t(handle);
  return index >= 1 && index <= pictures.size() ? &pictures[index - 1] : nullptr;
}

driver::Picture IconPicture(HICON icon) {
  const driver::Picture* p = PictureOf(icon);
  return p ? *p : driver::Picture{};
}

HICON FindProgramIcon(const std::string& name) {
  if (name == "#exclamation") return LoadIcon(nullptr, IDI_EXCLAMATION);  // the message boxes'
  return LoadIcon(reinterpret_cast<HINSTANCE>(1), name.c_str());
}

}  // namespace win16

using namespace win16;

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  for (const StringResource& s : Resources().strings) {
    if (s.id != id) continue;
    return int(win16::CopyCut(s.text, buffer, size_t(size)));
  }
  buffer[0] = '\0';
  return 0;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance) {  // the stock icons
    const WORD id = IS_INTRESOURCE(name) ? WORD(std::uintptr_t(name)) : 0;
    if (id < 32512 || id > 32516) return nullptr;
    return reinterpret_cast<HICON>(AddPicture({nullptr, id, 0, 0}));
  }
  for (const IconResource& icon : Resources().icons)
    if (NameMatches(icon.name, name)) return reinterpret_cast<HICON>(AddPicture({icon.xpm, 0, 0, 0}));
  return nullptr;
}
