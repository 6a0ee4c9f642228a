// The staff roll: blocks of text lines in five sizes and pictures that scroll up the
// screen (or stay in place and fade) timed against the music, read from a file of fixed
// 265-byte records, and the "Staffroll" process that plays the loaded rolls, fades out at
// their end and removes itself. The first showing cannot be skipped; later ones can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <string>

#include "core/process.h"
#include "platform/win_types.h"

class D3DFont;
class D3DTexture;

constexpr std::size_t kStaffRecordSize = 265;
constexpr double kStaffNever = std::numeric_limits<double>::max();

struct StaffText {
  double appear = 0, leave = 0;  // milliseconds of roll time
  int font = 0;
  int x = 0;
  std::string text;
};

struct StaffPicture {
  double appear = 0, leave = kStaffNever, fadeIn = 0, fadeOut = 0;
  int kind = 20;  // record type 20..25
  int x = 0;
  int width = 0, height = 0;  // image pixels
  std::string name;
  D3DTexture* texture = nullptr;
};

// What loading a roll needs of the screen and the graphics layer (tests give their own).
struct StaffLayout {
  double scale = 1.0;
  int screenHeight = 576;
  RECT view{0, 0, 1024, 576};
  // Text width in pixels with font i; negative: no font.
  std::function<int(int font, const std::string& text)> measure;
  // The picture of a name (path kind 22), null when it cannot be loaded; its image size.
  std::function<D3DTexture*(const std::string& name, int* width, int* height)> picture;
};

class CStaffRoll {
 public:
  // musicStart: the music clock (ms) when the roll was made; fonts: make the five fonts.
  CStaffRoll(std::int32_t musicStart, bool fonts);
  ~CStaffRoll();
  CStaffRoll(const CStaffRoll&) = delete;
  CStaffRoll& operator=(const CStaffRoll&) = delete;

  // Reads the records; false (logged) for a file that cannot be a roll.
  bool Load(const std::uint8_t* data, std::size_t size, const StaffLayout& layout);
  // The layout of the current screen with this roll's fonts and the picture folder.
  StaffLayout ScreenLayout() const;

  // Advances the roll's clock: the music's while it plays, else the frame time.
  void Advance(double seconds, std::int32_t musicClock);
  double Now() const;
  bool Ended() const { return Now() >= endTime; }
  // Draws what is on screen now (texts black on white or white on black); true when ended.
  bool Draw(bool black);

  std::list<StaffText> pendingTexts, activeTexts;
  std::list<StaffPicture> pendingPictures, activePictures;
  std::int32_t musicStart = 0;
  double clock = 0;  // the music clock as last seen, carried on by the frame time without music
  double endTime = kStaffNever;
  double offset = 0;
  D3DFont* fonts[5] = {};
  double lineHeight[5] = {};
  int screenHeight = 576;
  double scale = 1.0;
};

class CStaffProcess : public CProcess {
 public:
  CStaffProcess() : CProcess("Staffroll") {}
  ~CStaffProcess() override;
  bool Update(double step) override;
  int Draw() override;
};

struct StaffRollState {
  std::list<std::unique_ptr<CStaffRoll>> rolls;
  bool black = true;
  bool finished = false;
  double fadeTime = kStaffNever;
  bool skipAllowed = false;
};
StaffRollState& StaffRoll();
extern CStaffProcess* g_StaffProcess;

// _BeginStaffroll: starts the process and loads the roll data file; true when loaded.
bool BeginStaffRoll(const char* name, bool black);
// The music window's clock (ms since the current music began, 0 while none plays).
std::int32_t MusicClock();
