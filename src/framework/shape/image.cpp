/*
 * Rebuilds four screen vertices from the settings that changed and hands them to the device.
 * Setters mark a group through its revision, and update() recomputes colour, texture coordinates,
 * corners and depth separately, with colour first because it decides whether the rest is done at
 * all. draw() uses the vertices and device texture as the last update() left them, so a setter
 * shows no effect before that. Besides the shared file texture the image holds one counted
 * reference to the device texture, exchanged through set_device_texture().
 */
#include "framework/shape/image.h"

#include <cmath>

#include "framework/graphic/device_access.h"

namespace velmora::shape {

image_t::image_t(const D3DXVECTOR2& scale, std::shared_ptr<graphic::file_texture_t> texture,
                 const D3DXVECTOR2& relative_pivot, const D3DXVECTOR2& position)
    : flexible_t(scale, position), texture_(std::move(texture)) {
  float w = 0, h = 0;
  // The size is needed here for region and pivot, so the file is loaded at once. A null texture or
  // a failed load leaves an empty region with its pivot at 0.
  if (texture_ && texture_->load()) {
    w = static_cast<float>(texture_->image_width());
    h = static_cast<float>(texture_->image_height());
  }
  right_ = w;
  bottom_ = h;
  pivot_x_ = w * relative_pivot.x;
  pivot_y_ = h * relative_pivot.y;
}

// Nothing is loaded here: region and pivot come from the row, and the first update() loads the
// texture.
image_t::image_t(const D3DXVECTOR2& scale, const battle::image_info_t& row, const D3DXVECTOR2& position)
    : flexible_t(scale, position),
      texture_(graphic::get_file_texture(row.file_name)),
      pivot_x_(row.pivot_x),
      pivot_y_(row.pivot_y),
      left_(row.left),
      top_(row.top),
      right_(row.right),
      bottom_(row.bottom),
      further_(row.advance) {}

// device_texture_ starts as null through its member initializer, so the assignment has no old
// reference to release and just adds its own.
image_t::image_t(const image_t& other) : flexible_t(other) {
  *this = other;
}

image_t& image_t::operator=(const image_t& other) {
  if (this == &other) return *this;
  flexible_t::operator=(other);
  // The seen revisions are copied together with the current ones and the vertices, so the copy has
  // exactly the same rebuilding left to do as its source.
  seen_ = other.seen_;
  visible_ = other.visible_;
  texture_ = other.texture_;
  set_device_texture(other.device_texture_);
  pivot_x_ = other.pivot_x_;
  pivot_y_ = other.pivot_y_;
  left_ = other.left_;
  top_ = other.top_;
  right_ = other.right_;
  bottom_ = other.bottom_;
  further_ = other.further_;
  for (int i = 0; i < 4; ++i) vertices_[i] = other.vertices_[i];
  return *this;
}

image_t::~image_t() { set_device_texture(nullptr); }

void image_t::set_device_texture(IDirect3DTexture9* texture) {
  if (texture == device_texture_) return;
  // The new reference is taken before the old one is released, so the new texture cannot die in
  // between if the old one was keeping it alive.
  if (texture) texture->AddRef();
  if (device_texture_) device_texture_->Release();
  device_texture_ = texture;
}

bool image_t::set_texture(const battle::image_info_t& row) {
  auto texture = graphic::get_file_texture(row.file_name);
  if (texture == texture_) return false;
  texture_ = std::move(texture);
  // The corners do not depend on the texture, so geometry stays as it is; the texture coordinates
  // do, through the texture's size.
  bump(rev_.content);
  return true;
}

bool image_t::set_region(float px, float py, float l, float t, float r, float b, float further) {
  // NaN is a regular value for pivot and further, so a plain comparison would report a change on
  // every call.
  if (same_value(px, pivot_x_) && same_value(py, pivot_y_) && same_value(l, left_) && same_value(t, top_) &&
      same_value(r, right_) && same_value(b, bottom_) && same_value(further, further_))
    return false;
  pivot_x_ = px, pivot_y_ = py, left_ = l, top_ = t, right_ = r, bottom_ = b, further_ = further;
  // The region feeds both groups: its edges give the texture coordinates, its width and height the
  // corners.
  bump(rev_.content);
  bump(rev_.geometry);
  return true;
}

bool image_t::set_region(float l, float t, float r, float b) {
  if (same_value(l, left_) && same_value(t, top_) && same_value(r, right_) && same_value(b, bottom_)) return false;
  left_ = l, top_ = t, right_ = r, bottom_ = b;
  bump(rev_.content);
  bump(rev_.geometry);
  return true;
}

float image_t::advance_width() const { return std::isnan(further_) ? right_ - left_ : further_; }

void image_t::update() {
  if (seen_.colour != rev_.colour) {
    seen_.colour = rev_.colour;
    const std::uint32_t c = effective_colour();
    for (auto& v : vertices_) v.colour = c;
    // Visibility follows the effective alpha, so an opacity that rounds it to 0 hides the image
    // just as a transparent colour does.
    visible_ = (c >> 24) != 0;
  }
  if (!visible_) return;  // the other changes wait until the image shows again

  if (seen_.content != rev_.content) {
    seen_.content = rev_.content;
    if (texture_) {
      texture_->load();
      set_device_texture(texture_->base_texture());
      // The divisor is the texture's size, not the image size that the constructor uses for the
      // region: left_ = 64 in a texture 256 wide gives u = 0.25.
      const float tw = static_cast<float>(texture_->texture_width());
      const float th = static_cast<float>(texture_->texture_height());
      // A texture that failed to load has no size: the coordinates stay at 0.
      const float uL = tw > 0 ? left_ / tw : 0, uR = tw > 0 ? right_ / tw : 0;
      const float vT = th > 0 ? top_ / th : 0, vB = th > 0 ? bottom_ / th : 0;
      vertices_[0].u = uL, vertices_[0].v = vT;
      vertices_[1].u = uR, vertices_[1].v = vT;
      vertices_[2].u = uR, vertices_[2].v = vB;
      vertices_[3].u = uL, vertices_[3].v = vB;
    } else {
      set_device_texture(nullptr);
    }
  }

  if (seen_.geometry != rev_.geometry || seen_.scale != rev_.scale) {
    seen_.geometry = rev_.geometry;
    seen_.scale = rev_.scale;
    const float w = right_ - left_, h = bottom_ - top_;
    // A NaN pivot centres the region: w = 64 gives px = -32, so at position 100 and scale 1 the
    // quad spans 68 to 132.
    const float px = std::isnan(pivot_x_) ? -w / 2 : pivot_x_;
    const float py = std::isnan(pivot_y_) ? -h / 2 : pivot_y_;
    if (rotation_ == 0) {
      const float x0 = scale_.x * px + position_.x, y0 = scale_.y * py + position_.y;
      const float x1 = w * scale_.x + x0, y1 = h * scale_.y + y0;
      vertices_[0].x = x0, vertices_[0].y = y0;
      vertices_[1].x = x1, vertices_[1].y = y0;
      vertices_[2].x = x1, vertices_[2].y = y1;
      vertices_[3].x = x0, vertices_[3].y = y1;
      // Point filtering needs scale 1 and four whole edges, tested before the half-pixel shift
      // below; a position of 10.5 with a whole pivot already selects linear.
      const bool whole = x0 == std::floor(x0) && y0 == std::floor(y0) && x1 == std::floor(x1) && y1 == std::floor(y1);
      filter_ = scale_.x == 1 && scale_.y == 1 && whole ? 1 : 2;
    } else {
      const float x0 = scale_.x * px, y0 = scale_.y * py;
      const float x1 = w * scale_.x + x0, y1 = h * scale_.y + y0;
      const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        // Each corner is turned around the pivot, which is the origin here, and the position is
        // added afterwards. With y pointing down, a positive angle turns clockwise: a quarter turn
        // takes (10, 0) to (0, 10).
        const float angle = std::atan2(y, x) + rotation_, distance = std::sqrt(x * x + y * y);
        vertices_[i].x = std::cos(angle) * distance + position_.x;
        vertices_[i].y = std::sin(angle) * distance + position_.y;
      }
      filter_ = 2;
    }
    // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift lines texels up
    // with pixels: edges 10 and 74 become 9.5 and 73.5 and cover pixels 10 to 73. It must stay in
    // this block, where the corners are fresh, or it would add up from frame to frame.
    for (auto& v : vertices_) {
      v.x -= 0.5f;
      v.y -= 0.5f;
      v.rhw = 1.0f;
    }
  }

  if (seen_.depth != rev_.depth) {
    seen_.depth = rev_.depth;
    for (auto& v : vertices_) v.z = depth_;
  }
}

void image_t::draw() {
  if (!visible_) return;
  IDirect3DDevice9* d = graphic::device();
  if (!d) return;
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->SetTexture(0, device_texture_);
  // The fan shares vertex 0, so the corner order top-left, top-right, bottom-right, bottom-left
  // gives the two halves of the quad.
  d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices_, sizeof(screen_vertex_t));
}

}  // namespace velmora::shape
