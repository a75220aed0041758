/*
 * Carries regions across by listing their rectangles, mirroring each one in y and building the
 * other kind of region from the list. Both directions return a new object that belongs to the
 * caller, and report running out of memory as NULL. A NULL argument is an internal error instead.
 */
#include "gprim/draw/region_platform.h"

#include <algorithm>
#include <new>
#include <vector>

#include "gprim/core/internal_error.h"
#include "platform/gdi_region.h"

HRGN rgn_to_platform(const Region* rgn) {
  if (!rgn) internal_error("", "region", __LINE__);
  int count = 0;
  const Rect* rects = rgn_rects(rgn, &count);
  try {
    std::vector<RECT> device(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const Rect& r = rects[i];
      // Negating y swaps the edges, so the toolkit's y + h becomes top: {10, 20, 30, 5} gives left
      // 10, top -25, right 40, bottom -20.
      device[size_t(i)] = RECT{r.x, -(r.y + r.h), r.x + r.w, -r.y};
    }
    return gdi_create_region_from_rects(device.data(), count);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Region* rgn_from_platform(HRGN hrgn) {
  if (!hrgn) internal_error("", "region", __LINE__);
  DWORD size = GetRegionData(hrgn, 0, nullptr);
  if (size < sizeof(RGNDATAHEADER)) return nullptr;
  Region* out = rgn_empty();
  if (!out) return nullptr;
  try {
    std::vector<char> buffer(size);
    RGNDATA* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(hrgn, size, data) != size) {
      rgn_free(out);
      return nullptr;
    }
    DWORD count = data->rdh.nCount;
    // The count must fit the bytes received, or the loop would read past the buffer.
    if (sizeof(RGNDATAHEADER) + size_t(count) * sizeof(RECT) > size) {
      rgn_free(out);
      return nullptr;
    }
    const char* first = buffer.data() + sizeof(RGNDATAHEADER);
    for (DWORD i = 0; i < count; ++i) {
      RECT d;
      std::copy(first + i * sizeof(RECT), first + (i + 1) * sizeof(RECT),
                reinterpret_cast<char*>(&d));
      Rect r = {d.left, -d.bottom, d.right - d.left, d.bottom - d.top};
      // Uniting rect by rect keeps the toolkit region canonical
      // whatever order the platform lists them in.
      if (!rgn_union_rect(out, &r, &out)) {
        rgn_free(out);
        return nullptr;
      }
    }
  } catch (const std::bad_alloc&) {
    rgn_free(out);
    return nullptr;
  }
  return out;
}
