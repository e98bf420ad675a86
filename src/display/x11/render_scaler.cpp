#include "render_scaler.h"

#include <X11/extensions/XShm.h>

#include <bit>

#include "frame_drawer.h"
#include "setting.h"
#include "window_picture.h"

namespace host::x11 {

X11Scaling x11_scaling() {
    return static_cast<X11Scaling>(host::setting("INTRO_X11_SCALING", {"auto", "intro"}));
}

namespace {
const host::CheckedSetting checked_scaling{[] { x11_scaling(); }};
}  // namespace

bool has_render_transforms(::Display* display) {
    int event_base, error_base, major = 0, minor = 0;
    // Transforms and filters came with Render 0.6.
    return XRenderQueryExtension(display, &event_base, &error_base) &&
           XRenderQueryVersion(display, &major, &minor) && (major > 0 || minor >= 6);
}

namespace {

// The window's own size is cut into at most this many bands each way (a few at most sizes,
// one at the usual ones); past that the intro scales the picture itself.
constexpr size_t most_bands = 16;

// X errors while the server's objects are made: one it refuses means the intro scales.
bool setup_failed = false;
int note_failure(::Display*, XErrorEvent*) {
    setup_failed = true;
    return 0;
}

XTransform transform_of(const SampledAxis& columns, const SampledBand& column,
                        const SampledAxis& rows, const SampledBand& row) {
    return XTransform{{{columns.scale, 0, column.offset},
                       {0, rows.scale, row.offset},
                       {0, 0, XDoubleToFixed(1)}}};
}

}  // namespace

std::unique_ptr<RenderScaler> RenderScaler::create(::Display* display, ::Window window,
                                                   const XWindowAttributes& attributes, Area area) {
    if (attributes.depth != 24 || !has_render_transforms(display)) return nullptr;
    std::unique_ptr<RenderScaler> scaler(new RenderScaler(display, area));
    XSync(display, False);
    setup_failed = false;
    auto* before = XSetErrorHandler(note_failure);
    bool made = scaler->set_up(window, attributes);
    XSync(display, False);
    if (!made || setup_failed) scaler.reset();  // what it made goes while errors are noted
    XSetErrorHandler(before);
    return scaler;
}

bool RenderScaler::set_up(::Window window, const XWindowAttributes& attributes) {
    auto columns = exact_sampling(area_.width, virtual_pc::frame_width, most_bands);
    auto rows = exact_sampling(area_.height, virtual_pc::frame_height, most_bands);
    XRenderPictFormat* format = XRenderFindVisualFormat(display_, attributes.visual);
    if (!columns || !rows || !format) return false;
    columns_ = *columns;
    rows_ = *rows;

    int major, minor;
    Bool pixmaps = False;
    XShmQueryVersion(display_, &major, &minor, &pixmaps);
    on_shared_memory_ = pixmaps && XShmPixmapFormat(display_) == ZPixmap;
    for (Source& source : sources_) {
        if (!set_up(window, attributes, format, source)) return false;
    }
    marker_ = XCreatePixmap(display_, window, 1, 1, 24);
    window_picture_ = XRenderCreatePicture(display_, window, format, 0, nullptr);
    note_picture_of(window, window_picture_);
    return true;
}

bool RenderScaler::set_up(::Window window, const XWindowAttributes& attributes,
                          XRenderPictFormat* format, Source& source) {
    if (!source.image.create(display_, attributes.visual, attributes.depth, virtual_pc::frame_width,
                             virtual_pc::frame_height, on_shared_memory_)) {
        return false;
    }
    XImage* image = source.image.image();
    if (on_shared_memory_) {
        source.pixmap = XShmCreatePixmap(display_, window, image->data, &source.image.info(),
                                         virtual_pc::frame_width, virtual_pc::frame_height, 24);
    } else {
        source.pixmap =
            XCreatePixmap(display_, window, virtual_pc::frame_width, virtual_pc::frame_height, 24);
    }
    for (const SampledBand& row : rows_.bands) {
        for (const SampledBand& column : columns_.bands) {
            Picture band = XRenderCreatePicture(display_, source.pixmap, format, 0, nullptr);
            XRenderSetPictureFilter(display_, band, FilterNearest, nullptr, 0);
            XTransform transform = transform_of(columns_, column, rows_, row);
            XRenderSetPictureTransform(display_, band, &transform);
            source.bands.push_back(band);
        }
    }
    return true;
}

RenderScaler::~RenderScaler() {
    for (Source& source : sources_) {
        for (Picture band : source.bands)
            XRenderFreePicture(display_, band);
        if (source.pixmap) XFreePixmap(display_, source.pixmap);
    }
    if (window_picture_) XRenderFreePicture(display_, window_picture_);
    if (marker_) XFreePixmap(display_, marker_);
    XSync(display_, False);           // before the memory beneath the pixmaps goes
    forget_picture(window_picture_);  // once the errors about it, if any, have come
}

// Pixels of the 320x200 picture, their changes noted eight bytes of a 64-bit word each: a row
// is five words.
void RenderScaler::write_lacking(Source& source, const uint8_t* screen, const uint32_t* palette,
                                 GC gc, RequestWriter& requests) {
    XImage* image = source.image.image();
    char* data = image->data;
    const ptrdiff_t pitch = image->bytes_per_line;
    constexpr int words_per_row = virtual_pc::frame_width / 64;
    bool all = !source.valid;
    for (const auto& changes : recent_)
        all = all || changes.all();
    for (int r = 0; r < virtual_pc::frame_height; ++r) {
        const uint8_t* in = screen + r * virtual_pc::frame_width;
        auto* line = reinterpret_cast<uint32_t*>(data + r * pitch);
        for (int i = 0; i < words_per_row; ++i) {
            const int w = r * words_per_row + i;
            uint64_t bits = all ? ~uint64_t{0} : 0;
            for (const auto& changes : recent_)
                bits |= changes.changed_words()[w];
            if (bits == ~uint64_t{0}) {  // a run, as the text band's
                for (int c = 64 * i; c < 64 * (i + 1); ++c)
                    line[c] = palette[in[c]];
                continue;
            }
            for (; bits != 0; bits &= bits - 1) {
                const int c = 64 * i + std::countr_zero(bits);
                line[c] = palette[in[c]];
            }
        }
    }
    source.valid = true;
    if (on_shared_memory_) return;
    // Else the server's own pixmap takes the same parts from the image.
    if (all) {
        lacking_.mark_all();
    } else {
        lacking_.clear();
        for (const auto& changes : recent_)
            lacking_.add(changes);
    }
    for (const Area& part : lacking_areas_.of(lacking_, desktop::usual_most_rectangles)) {
        requests.put_image(source.pixmap, gc, *image, source.image.info(), part, part.x, part.y,
                           false);
    }
}

void RenderScaler::send(const uint8_t* screen, const virtual_pc::ScreenChanges& changes,
                        const uint32_t* palette, const std::vector<Area>& shown, uint64_t number,
                        GC gc, RequestWriter& requests) {
    Source& source = sources_[next_];
    recent_[next_] = changes;
    next_ = (next_ + 1) % pictures;
    write_lacking(source, screen, palette, gc, requests);
    XImage* image = source.image.image();

    clip_.clear();
    for (const Area& out : shown) {
        clip_.push_back(XRectangle{static_cast<short>(out.x), static_cast<short>(out.y),
                                   static_cast<unsigned short>(out.width),
                                   static_cast<unsigned short>(out.height)});
    }
    if (!clip_.empty()) {
        requests.set_clip(window_picture_, clip_);
        size_t band = 0;
        for (const SampledBand& row : rows_.bands) {
            for (const SampledBand& column : columns_.bands) {
                requests.composite(source.bands[band++], window_picture_, 0, 0,
                                   area_.x + column.first, area_.y + row.first,
                                   column.end - column.first, row.end - row.first);
            }
        }
    }
    // Requests are done in order: once this one's event comes, the composites have read the
    // shared picture.
    requests.put_image(marker_, gc, *image, source.image.info(), Area{0, 0, 1, 1}, 0, 0, true);
    source.reader = number;
}

}  // namespace host::x11
