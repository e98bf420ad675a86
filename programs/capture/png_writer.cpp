#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "dac_colour.h"
#include "frame_writer.h"
#include "output_file.h"
#include "quoted.h"
#include "scaled_screen.h"

namespace capture {

namespace {

// Encodes into memory, so that a frame's file is written in one piece. libpng's state serves
// one image only, so each frame gets its own.
class PngEncoder {
  public:
    explicit PngEncoder(Scale scale)
        : scaled_(scale), rows_(static_cast<size_t>(scaled_.height())) {}

    const std::vector<uint8_t>& encode(const virtual_pc::Frame& frame) {
        bytes_.clear();
        png_color palette[256];
        for (int i = 0; i < 256; ++i) {
            palette[i].red = virtual_pc::expand_component(frame.dac[3 * i]);
            palette[i].green = virtual_pc::expand_component(frame.dac[3 * i + 1]);
            palette[i].blue = virtual_pc::expand_component(frame.dac[3 * i + 2]);
        }
        const uint8_t* pixels = scaled_.enlarge(frame.screen);
        for (size_t r = 0; r < rows_.size(); ++r) {
            rows_[r] = const_cast<png_bytep>(pixels + r * static_cast<size_t>(scaled_.width()));
        }
        if (!write(palette, rows_.data())) throw OutputError("cannot encode a PNG frame");
        return bytes_;
    }

  private:
    bool write(png_color* palette, png_bytep* rows) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (info == nullptr) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        if (setjmp(png_jmpbuf(png))) {  // libpng jumps back here on errors
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_set_write_fn(png, this, &PngEncoder::append, nullptr);
        png_set_IHDR(png, info, static_cast<png_uint_32>(scaled_.width()),
                     static_cast<png_uint_32>(scaled_.height()), 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, 256);
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_rows(png, info, rows);
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        return true;
    }

    static void append(png_structp png, png_bytep data, png_size_t size) {
        auto* self = static_cast<PngEncoder*>(png_get_io_ptr(png));
        self->bytes_.insert(self->bytes_.end(), data, data + size);
    }

    ScaledScreen scaled_;
    std::vector<png_bytep> rows_;
    std::vector<uint8_t> bytes_;
};

class PngWriter final : public FrameWriter {
  public:
    PngWriter(std::string dir, Scale scale) : dir_(std::move(dir)), encoder_(scale) {
        std::error_code error;
        std::filesystem::create_directories(dir_, error);
        if (error)
            throw OutputError("cannot create " + host::quoted(dir_) + ": " + error.message());
        remove_earlier_frames();
    }

    void write(const virtual_pc::Frame& frame) override {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", frame.number);
        OutputFile file(dir_ + name);
        const auto& bytes = encoder_.encode(frame);
        file.write(bytes.data(), bytes.size());
        file.commit();
    }
    void finish() override {}

  private:
    // The folder holds one run's frames: those of an earlier run, which a video made from the
    // folder would mix with these, go first. Only names this writer gives are touched.
    void remove_earlier_frames() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
            if (!is_frame_name(entry.path().filename().string())) continue;
            std::error_code removing;
            std::filesystem::remove(entry.path(), removing);
            if (removing) {
                throw OutputError("cannot remove the earlier frame " +
                                  host::quoted(entry.path().string()) + ": " + removing.message());
            }
        }
        if (error) throw OutputError("cannot read " + host::quoted(dir_) + ": " + error.message());
    }

    // frame-NNNNNN.png, six digits.
    static bool is_frame_name(const std::string& name) {
        constexpr std::string_view prefix = "frame-", suffix = ".png";
        if (name.size() != prefix.size() + 6 + suffix.size()) return false;
        if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
        return std::all_of(name.begin() + prefix.size(), name.end() - suffix.size(),
                           [](char c) { return c >= '0' && c <= '9'; });
    }

    std::string dir_;
    PngEncoder encoder_;
};

}  // namespace

std::unique_ptr<FrameWriter> make_png_writer(const std::string& dir, Scale scale) {
    return std::make_unique<PngWriter>(dir, scale);
}

}  // namespace capture
