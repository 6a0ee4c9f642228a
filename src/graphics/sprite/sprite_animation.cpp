// The animation player: walks an animation's compiled words (sprite_compile.h) as time
// passes. A "group" is one pattern list with the duration and movement commands around
// it; frames step through the list's patterns; the last pattern of a list stays until the
// list's whole duration has passed. A long step runs several groups and frames at once.
#include <cmath>
#include <cstring>
#include <utility>

#include "core/settings.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_compile.h"
#include "graphics/sprite/sprite_resources.h"
#include "graphics/sprite/sprite_watch.h"

namespace {

using namespace sprite_format;

// Set by SetAnimation for the step it runs at once: that step enters one group even with a
// zero step. The step takes it on entry, so steps run from callbacks are ordinary ones.
bool g_firstStep = false;

// The low half comes first, as PutFloat in the compiler writes it. The copy goes through memcpy
// because the stream is aligned for 16-bit words, not for a float.
float ReadFloat(const std::uint16_t* words) {
  const std::uint32_t bits = words[0] | static_cast<std::uint32_t>(words[1]) << 16;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

// Every check comes before the first write, so a false return leaves the running animation as it
// was.
bool ISprite::SetAnimation(const char* name, std::uint32_t newFlags, double step) {
  if (!data || !name) return false;
  const int number = FindSpriteAnimation(data, name);
  if (number < 0) return false;
  animationName = name;
  ++animationGeneration_;
  commandStart = commandCursor = SpriteBlockCommands(data->animations[number].block);
  listCursor = nullptr;
  moveStep[0] = moveStep[1] = moveStep[2] = 0;
  // No pattern is current until the first step picks one; PointList answers a number this large
  // with an empty list.
  pattern = 0xFFFFFFFFu;
  frameDuration = kDefaultFrameMs;
  speed = 1.0f;
  elapsed = listDuration = listTime = frameTime = 0;
  moveCount = movesDone = 0;
  inList = 0;
  flags = newFlags;
  g_firstStep = true;
  // A callback run by this step may delete the sprite, so nothing after it touches a member. The
  // result is true even then.
  StepAnimation(step);
  g_firstStep = false;
  return true;
}

double ISprite::GetAnimationLength(const char* name) const {
  const int number = FindSpriteAnimation(data, name ? name : animationName.c_str());
  if (number < 0) return 0;
  return data->animations[number].lengthMs * 0.001;
}

// Works in three stages: enter the groups whose time has come, run the step callback, then move
// through the frames of the group now current. Callbacks run in all three, and after each one the
// watch tells whether the sprite is gone or the step was overtaken; only a deletion makes an
// overtaken step return false.
bool ISprite::StepAnimation(double step) {
  const bool first = std::exchange(g_firstStep, false);
  if (!data) return false;
  drawn = 0;
  if (!first && step == 0) return true;
  if (!commandStart || !(flags & kSpritePlaying)) return true;
  SpriteDeathWatch watch(this);
  const double d = speed * step;
  elapsed += d;
  listTime += d;
  frameTime += d;
  bool groupStarted = false;
  bool rewound = false;
  bool timedSinceRewind = false;
  // With lists of 0.2 s and listTime at 0.5, two groups are left behind and the third starts 0.1 s
  // in. The comparison is strict, so a group lasts through its exact end time.
  while (first || listTime > listDuration) {
    if (!FinishList(watch)) return !watch.deleted;
    if (movesDone < moveCount) ApplyMoves(moveCount - movesDone);
    movesDone = 0;
    // The overshoot is carried into the next group, so no time is lost between lists.
    if (step > 0) {
      listTime -= listDuration;
      frameTime = listTime;
    }
    if (*commandCursor == kEndWord) {
      if (endCallback) {
        const std::int32_t result = endCallback(this, listTime, endArgument);
        if (watch.Interrupted()) return !watch.deleted;
        if (result == 0) return false;
      }
      // The rewind also restores the default frame time, because a duration command holds for all
      // later groups until the end word. A sprite that does not loop stops here with its last
      // pattern still set.
      commandCursor = commandStart;
      frameDuration = kDefaultFrameMs;
      elapsed = listTime;
      listDuration = 0;
      frameTime = listTime;
      if (!(flags & kSpriteLoop)) {
        flags &= ~kSpritePlaying;
        return true;
      }
      // An animation that takes no time would wrap for ever: one pass per step is enough.
      if (rewound && !timedSinceRewind) return true;
      rewound = true;
      timedSinceRewind = false;
    }
    if (*commandCursor == kDurationWord) {
      frameDuration = commandCursor[1];
      commandCursor += 2;
    }
    std::uint32_t n = 0;
    // A group without a move command goes on with the per-frame step of the group before it: after
    // a move of 12 over 4 frames, a following list of 2 patterns moves 3 per frame, 6 in all.
    const bool moving = moveStep[0] != 0 || moveStep[1] != 0 || moveStep[2] != 0;
    if (*commandCursor == kPatternListWord) {
      listCursor = commandCursor + 1;
      const std::uint16_t* w = listCursor;
      // Events and sounds take two words and no time, so they are stepped over whole and left out
      // of the count. Four patterns at 50 ms make a list of 0.2 s.
      while (*w != kListEndWord) {
        if (*w == kEventWord || *w == kSoundWord) {
          w += 2;
        } else {
          ++n;
          ++w;
        }
      }
      commandCursor = w + 1;
      listDuration = n * frameDuration * 0.001;
      moveCount = moving ? n : 0;
      inList = 1;
      if (listDuration > 0) timedSinceRewind = true;
    } else {
      listDuration = 0;
      moveCount = 0;
      inList = 0;
    }
    movesDone = 0;
    // The command gives the distance for the whole list, as three floats for spx data and two
    // 16-bit words otherwise. The cast to a signed type brings back negative values: -5 is stored
    // as 0xFFFB.
    if (*commandCursor == kMoveWord) {
      float move[3] = {0, 0, 0};
      if (data->spx) {
        for (int i = 0; i < 3; ++i) move[i] = ReadFloat(commandCursor + 1 + 2 * i);
        commandCursor += 7;
      } else {
        move[0] = static_cast<std::int16_t>(commandCursor[1]);
        move[1] = static_cast<std::int16_t>(commandCursor[2]);
        commandCursor += 3;
      }
      // Movement after an empty list has no frames to spread over: it is dropped.
      for (int i = 0; i < 3; ++i) moveStep[i] = n ? move[i] / static_cast<float>(n) : 0.0f;
      moveCount = (moveStep[0] != 0 || moveStep[1] != 0 || moveStep[2] != 0) ? n : 0;
    }
    groupStarted = true;
    if (first) break;
  }
  // Runs once per step however many groups were entered, with the new group's first pattern not
  // yet shown. Stopping here does not take back the time already added.
  if (d > 0 && stepCallback) {
    const std::int32_t result = stepCallback(this, d, stepArgument);
    if (watch.Interrupted()) return !watch.deleted;
    if (result == 0) return false;
  }
  if (!groupStarted && frameTime <= frameDuration * 0.001) return true;
  return AdvanceFrames(groupStarted, watch) || !watch.deleted;
}

// Runs out the rest of the list at once, so that a long step still fires its events, makes its
// moves and ends on its last pattern. False means that an event callback interrupted the step.
bool ISprite::FinishList(SpriteDeathWatch& watch) {
  while (inList) {
    for (;;) {
      const std::uint16_t w = *listCursor;
      if (w == kListEndWord) {
        inList = 0;
        break;
      }
      if (w == kEventWord) {
        if (!FireEvent(listCursor[1], watch)) return false;
      } else if (w != kSoundWord) {
        break;
      }
      // Sounds are not played while catching up.
      listCursor += 2;
    }
    if (!inList) break;
    pattern = *listCursor++;
    if (movesDone < moveCount) {
      ApplyMoves(1);
      ++movesDone;
    }
  }
  return true;
}

// A group just entered shows its first pattern without using up frame time. With 50 ms frames and
// frameTime at 0.12, the first pattern is followed by two more, leaving 0.02.
bool ISprite::AdvanceFrames(bool groupStarted, SpriteDeathWatch& watch) {
  if (!inList) return true;
  const double frameSeconds = frameDuration * 0.001;
  for (;;) {
    for (;;) {
      const std::uint16_t w = *listCursor;
      if (w == kEventWord) {
        if (!FireEvent(listCursor[1], watch)) return false;
      } else if (w == kSoundWord) {
        PlaySound(listCursor[1]);
      } else {
        break;
      }
      listCursor += 2;
    }
    if (!groupStarted) frameTime -= frameSeconds;
    // Events or sounds may follow the last pattern; they run one frame later and leave the pattern
    // unchanged.
    if (*listCursor != kListEndWord) pattern = *listCursor++;
    if (movesDone < moveCount) {
      ApplyMoves(1);
      ++movesDone;
    }
    groupStarted = false;
    if (*listCursor == kListEndWord) {
      inList = 0;
      return true;
    }
    if (!(frameTime > frameSeconds)) return true;
  }
}

bool ISprite::FireEvent(std::uint16_t event, SpriteDeathWatch& watch) {
  if (!eventCallback) return true;
  const std::int32_t result = eventCallback(this, event, eventArgument);
  // This check must come before the result is used: a callback that deleted the sprite itself and
  // returned 0 would otherwise cause a second delete.
  if (watch.Interrupted()) return false;
  if (result == 0) {
    delete this;
    return false;
  }
  return true;
}

void ISprite::PlaySound(std::uint16_t slot) {
  if (slot >= kMaxSounds || !data->sounds[slot]) return;
  // A level of 10000 gives 0, full volume on DirectSound's scale, and a level of 0 gives -10000,
  // silence.
  const LONG volume = g_SoundEffectLevel * 10000 / 10000 - 10000;
  GetSpriteResources().PlaySound(data->sounds[slot], volume);
}

// Spx data moves `position` by fractions and ignores mirroring. Other data moves `offset` by whole
// units, cut towards zero on each call, so a step of 1.5 moves 1 per frame.
void ISprite::ApplyMoves(std::uint32_t count) {
  const float k = static_cast<float>(count);
  if (data->spx) {
    for (int i = 0; i < 3; ++i) position[i] += k * moveStep[i];
    return;
  }
  const float dx = std::trunc(k * moveStep[0]);
  const float dy = std::trunc(k * moveStep[1]);
  offset[0] += (flags & kSpriteMirrorX) ? -dx : dx;
  offset[1] += (flags & kSpriteMirrorY) ? -dy : dy;
}
