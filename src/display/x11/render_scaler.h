// On X11, the X server scales the picture (Render, nearest filter): the intro keeps the
// 320x200 picture in memory shared with the server and sends, a frame, the rectangles that
// changed as the clip of one composite a band of the area. The intro writes each changed
// pixel once into a 256 KiB image instead of every line of it into a screen-sized one; the
// server writes the screen's pixels as it did when it copied them from our scaled image.
//
// The picture is kept in a few such images, used in turn, so that the one a frame writes was
// read by the server frames ago: its completion events are read every few frames, all at once,
// and never waited for.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "changed_areas.h"
#include "picture_scaler.h"
#include "render_sampling.h"
#include "request_writer.h"
#include "screen_changes.h"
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

    // The send (numbered as send() is told) after whose completion event the server no longer
    // reads the picture the next send writes; 0 for none.
    uint64_t next_reader() const { return sources_[next_].reader; }
    // Writes into the next picture what it lacks of `screen`, which `changes` changed since
    // the last send, and composites the rectangles `shown` of the window (where those changes
    // are) from it; the last request asks for MIT-SHM's completion event, the send's `number`.
    void send(const uint8_t* screen, const virtual_pc::ScreenChanges& changes,
              const uint32_t* palette, const std::vector<Area>& shown, uint64_t number, GC gc,
              RequestWriter& requests);

  private:
    // Four pictures, each written every fourth frame: the completion events of four frames
    // are read at once.
    static constexpr size_t pictures = 4;

    struct Source {
        SharedImage image;           // the 320x200 picture, one pixel a source pixel
        Pixmap pixmap = None;        // the server's: on our memory where the server can
        std::vector<Picture> bands;  // the pixmap through each band's transform
        bool valid = false;          // holds a picture written since it was made
        uint64_t reader = 0;         // the last send that read it
    };

    RenderScaler(::Display* display, Area area) : display_(display), area_(area) {}
    bool set_up(::Window window, const XWindowAttributes& attributes);
    bool set_up(::Window window, const XWindowAttributes& attributes, XRenderPictFormat* format,
                Source& source);
    // Brings `source`, written `pictures` sends ago, up to date: every pixel the sends since
    // changed.
    void write_lacking(Source& source, const uint8_t* screen, const uint32_t* palette, GC gc,
                       RequestWriter& requests);

    ::Display* display_;
    Area area_;
    std::array<Source, pictures> sources_;
    std::array<virtual_pc::ScreenChanges, pictures> recent_;  // the last sends' changes
    size_t next_ = 0;  // the source and the changes the next send writes
    bool on_shared_memory_ = false;
    Pixmap marker_ = None;  // 1x1, the target of the request that asks for the event
    Picture window_picture_ = None;
    SampledAxis columns_, rows_;
    virtual_pc::ScreenChanges lacking_;  // where the server copies from our image
    desktop::ChangedAreas lacking_areas_;
    std::vector<XRectangle> clip_;
};

}  // namespace host::x11
