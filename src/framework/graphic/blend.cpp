/*
 * Switches the device's blend state for the length of a scope, then puts the found state back. A
 * guard handles three basic blend values taken from a numbered preset, while a holder handles a
 * sixteen-field record that includes texture stages 1 and 2. Both read the device before writing
 * to it, so nested scopes must end in reverse order to bring back the outermost state. Presets and
 * shared extended records live in static tables and are handed out through shared pointers that
 * delete nothing.
 */
#include "framework/graphic/blend.h"

#include "framework/graphic/device_access.h"
#include "framework/graphic/shared_records.h"

namespace velmora::graphic {

namespace {

// The last column repeats the row's index, so a record tells which preset it is; a new row needs
// its own number here and a larger kBlendPresetCount.
const std::array<raw_blend_t, kBlendPresetCount> kPresets = {{
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0},
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 1},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 2},
    {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 3},
    {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 4},
    {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 5},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 6},
}};

// Record 1 is the default; the others are the additive, subtractive, multiplying and
// alpha-keeping states that drawing code leaves behind, so captures of them share a record.
const std::array<raw_blend_ex_t, kExtendedBlendCount> kExtended = [] {
  // The empty braces give every record its member defaults, so the lines below name only what
  // differs and record 1 needs none.
  std::array<raw_blend_ex_t, kExtendedBlendCount> e{};
  e[0].source = D3DBLEND_ONE;
  e[0].destination = D3DBLEND_ZERO;
  e[2].destination = D3DBLEND_ONE;
  e[3].destination = D3DBLEND_ONE;
  // REVSUBTRACT takes the source from the destination: source 0.4 at alpha 0.5 over destination
  // 0.9 gives 0.9 - 0.2 = 0.7.
  e[3].blend_op = D3DBLENDOP_REVSUBTRACT;
  e[4].source = D3DBLEND_ZERO;
  e[4].destination = D3DBLEND_SRCCOLOR;
  e[5].separate_alpha = TRUE;
  return e;
}();

}  // namespace

// The pointer refers into the static table, so letting it go leaves the record in place. Numbers 7
// and -1 both become 1.
std::shared_ptr<const raw_blend_t> blend_preset(int number) {
  if (number < 0 || number >= kBlendPresetCount) number = 1;
  return std::shared_ptr<const raw_blend_t>(&kPresets[static_cast<std::size_t>(number)], smart_ptr::no_deleter_t{});
}

std::shared_ptr<raw_blend_t> get_current_blend() {
  auto blend = std::make_shared<raw_blend_t>();
  if (IDirect3DDevice9* d = device()) {
    d->GetRenderState(D3DRS_SRCBLEND, &blend->source);
    d->GetRenderState(D3DRS_DESTBLEND, &blend->destination);
    d->GetRenderState(D3DRS_BLENDOP, &blend->operation);
  }
  return blend;
}

// saved_ is filled in the initialiser list, ahead of the writes below; reading later would save
// the preset itself.
blend_guard_t::blend_guard_t(int preset) : saved_(get_current_blend()) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  auto p = blend_preset(preset);
  d->SetRenderState(D3DRS_SRCBLEND, p->source);
  d->SetRenderState(D3DRS_DESTBLEND, p->destination);
  d->SetRenderState(D3DRS_BLENDOP, p->operation);
  // Stays false without a device, so the destructor does not write the defaults in saved_ to a
  // device that appears later.
  applied_ = true;
}

blend_guard_t::~blend_guard_t() {
  if (!applied_) return;
  if (IDirect3DDevice9* d = device()) {
    d->SetRenderState(D3DRS_SRCBLEND, saved_->source);
    d->SetRenderState(D3DRS_DESTBLEND, saved_->destination);
    d->SetRenderState(D3DRS_BLENDOP, saved_->operation);
  }
}

// A field added to the record needs a line here and in write; otherwise captures would hold just
// its default.
void raw_blend_ex_t::read(IDirect3DDevice9* d) {
  if (!d) return;
  d->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &separate_alpha);
  d->GetRenderState(D3DRS_BLENDOP, &blend_op);
  d->GetRenderState(D3DRS_SRCBLEND, &source);
  d->GetRenderState(D3DRS_DESTBLEND, &destination);
  d->GetRenderState(D3DRS_BLENDOPALPHA, &blend_op_alpha);
  d->GetRenderState(D3DRS_SRCBLENDALPHA, &source_alpha);
  d->GetRenderState(D3DRS_DESTBLENDALPHA, &destination_alpha);
  d->GetRenderState(D3DRS_TEXTUREFACTOR, &texture_factor);
  d->GetTextureStageState(1, D3DTSS_RESULTARG, &stage1_result);
  d->GetTextureStageState(1, D3DTSS_COLOROP, &stage1_color_op);
  d->GetTextureStageState(1, D3DTSS_COLORARG1, &stage1_color_arg1);
  d->GetTextureStageState(1, D3DTSS_COLORARG2, &stage1_color_arg2);
  d->GetTextureStageState(1, D3DTSS_ALPHAOP, &stage1_alpha_op);
  d->GetTextureStageState(1, D3DTSS_ALPHAARG1, &stage1_alpha_arg1);
  d->GetTextureStageState(2, D3DTSS_COLOROP, &stage2_color_op);
  d->GetTextureStageState(2, D3DTSS_ALPHAOP, &stage2_alpha_op);
}

void raw_blend_ex_t::write(IDirect3DDevice9* d) const {
  if (!d) return;
  d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, separate_alpha);
  d->SetRenderState(D3DRS_BLENDOP, blend_op);
  d->SetRenderState(D3DRS_SRCBLEND, source);
  d->SetRenderState(D3DRS_DESTBLEND, destination);
  d->SetRenderState(D3DRS_BLENDOPALPHA, blend_op_alpha);
  d->SetRenderState(D3DRS_SRCBLENDALPHA, source_alpha);
  d->SetRenderState(D3DRS_DESTBLENDALPHA, destination_alpha);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, texture_factor);
  d->SetTextureStageState(1, D3DTSS_RESULTARG, stage1_result);
  d->SetTextureStageState(1, D3DTSS_COLOROP, stage1_color_op);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, stage1_color_arg1);
  d->SetTextureStageState(1, D3DTSS_COLORARG2, stage1_color_arg2);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, stage1_alpha_op);
  d->SetTextureStageState(1, D3DTSS_ALPHAARG1, stage1_alpha_arg1);
  d->SetTextureStageState(2, D3DTSS_COLOROP, stage2_color_op);
  d->SetTextureStageState(2, D3DTSS_ALPHAOP, stage2_alpha_op);
}

std::shared_ptr<const raw_blend_ex_t> extended_blend(int number) {
  if (number < 0 || number >= kExtendedBlendCount) number = 1;
  return std::shared_ptr<const raw_blend_ex_t>(&kExtended[static_cast<std::size_t>(number)], smart_ptr::no_deleter_t{});
}

// Without a device the record keeps its defaults, which equal record 1, so the result is still
// non-null.
std::shared_ptr<const raw_blend_ex_t> capture_extended_blend() {
  raw_blend_ex_t state;
  state.read(device());
  // The comparison covers every field, so a different texture factor alone yields a new record.
  // The search skips record 0, so a state equal to that one is also returned as a new record.
  for (int i = 1; i < kExtendedBlendCount; ++i)
    if (kExtended[static_cast<std::size_t>(i)] == state) return extended_blend(i);
  return std::make_shared<const raw_blend_ex_t>(state);
}

blend_ex_holder_t::blend_ex_holder_t(std::shared_ptr<const raw_blend_ex_t> blend) : blend_(std::move(blend)) {
  IDirect3DDevice9* d = device();
  if (!d || !blend_) return;
  // Must come before the write. It also keeps saved_ non-null whenever applied_ is true, which
  // restore relies on.
  saved_ = capture_extended_blend();
  blend_->write(d);
  applied_ = true;
}

// May be called early and again by the destructor: the first call clears applied_, so the second
// writes nothing. If the device is gone by then, the saved state is dropped unwritten.
void blend_ex_holder_t::restore() {
  if (applied_)
    if (IDirect3DDevice9* d = device()) saved_->write(d);
  applied_ = false;
  saved_.reset();
  blend_.reset();
}

}  // namespace velmora::graphic
