// The headless backend: no display at all. The screen has the size it was
// opened with and nothing ever arrives from outside; presenting only counts
// (the display module keeps the counts), so tests see exactly the pixels of
// the virtual screen.
#include "platform/display_backend.h"

namespace {

class HeadlessBackend final : public DisplayBackend {
 public:
  const char* name() const override { return "headless"; }
  bool open(int width, int height, std::string&) override {
    width_ = width;
    height_ = height;
    return true;
  }
  void close() override {}
  void present(const DisplayFrame&, const RECT*, int) override {}
  void pump(DisplayEventSink&) override {}
  // Nothing can arrive, so there is nothing to wait for.
  bool wait(DWORD) override { return false; }
  void set_cursor(const DisplayCursor&) override {}
  void resize(int width, int height) override {
    width_ = width;
    height_ = height;
  }
  void place(int, int, int, int) override {}
  void set_title(const char*) override {}
  SIZE real_screen_size() const override { return SIZE{width_, height_}; }
  SIZE default_size() const override { return SIZE{1024, 768}; }

 private:
  LONG width_ = 1024, height_ = 768;
};

}  // namespace

std::unique_ptr<DisplayBackend> display_make_headless_backend() {
  return std::make_unique<HeadlessBackend>();
}
