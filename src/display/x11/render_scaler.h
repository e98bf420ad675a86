// On X11, the X server scales the picture (Render, nearest filter): the intro keeps the
// 320x200 picture in memory shared with the server and sends, a frame, the rectangles that
// changed as the clip of one composite a band of the area. The intro writes each changed
// pixel once into a 256 KiB image instead of every line of it into a screen-sized one; the
// server writes the screen's pixels as it did when it copied them from our scaled image.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "picture_scaler.h"
#include "render_sampling.h"
#include "shared_image.h"

namespace host::x11 {

using desktop::Area;
using desktop::PictureScaler;

// Who scales the picture on X11's shared image, as INTRO_X11_SCALING says: auto (or unset),
// the X server where it can do so exactly, else the intro; intro, the intro always (for tests
// and benchmarks, or a server whose scaling is off). Throws host::BadSetting for any other.
enum class X11Scaling : uint8_t { automatic, intro };
X11Scaling x11_scaling();

// Whether the server has what the scaler needs of Render: transforms and filters (Render 0.6).
bool has_render_transforms(::Display* display);

class RenderScaler {
  public:
    // For `area` of `window` (depth 24, 32-bit RGB pixels); empty where the server has no
    // Render or MIT-SHM for us, or cannot scale to this area exactly as source_of() does.
    static std::unique_ptr<RenderScaler> create(::Display* display, ::Window window,
                                                const XWindowAttributes& attributes, Area area);
    RenderScaler(const RenderScaler&) = delete;
    RenderScaler& operator=(const RenderScaler&) = delete;
    ~RenderScaler();

    // Sends the source rectangles `parts` of `screen` (scaled by `scaler` to the area's size);
    // the last request sent asks the server for a completion event (MIT-SHM's), after which it
    // has read the shared picture. False when nothing was to be sent.
    bool send(const uint8_t* screen, const uint32_t* palette, const std::vector<Area>& parts,
              const PictureScaler& scaler, GC gc, uint64_t& pixels);

  private:
    RenderScaler(::Display* display, Area area) : display_(display), area_(area) {}
    bool set_up(::Window window, const XWindowAttributes& attributes);

    ::Display* display_;
    Area area_;
    SharedImage source_;    // the 320x200 picture, one pixel a source pixel
    Pixmap pixmap_ = None;  // the server's: on our memory where the server can
    bool on_shared_memory_ = false;
    Pixmap marker_ = None;  // 1x1, the target of the request that asks for the event
    Picture window_picture_ = None;
    SampledAxis columns_, rows_;
    std::vector<Picture> band_pictures_;  // the pixmap through each band's transform
    std::vector<XRectangle> clip_;
};

}  // namespace host::x11
