#include "frame_writer.h"
#include "output_file.h"

namespace capture {

namespace {

class DumpWriter final : public FrameWriter {
  public:
    explicit DumpWriter(const std::string& path) : file_(path, true) {}

    void write(const virtual_pc::Frame& frame) override {
        file_.write(frame.dac, virtual_pc::frame_dac_bytes);
        file_.write(frame.screen, virtual_pc::frame_pixels);
    }
    void finish() override { file_.commit(); }

  private:
    OutputFile file_;
};

}  // namespace

std::unique_ptr<FrameWriter> make_dump_writer(const std::string& path) {
    return std::make_unique<DumpWriter>(path);
}

}  // namespace capture
