// The update walk's models and the clocks of the resting ones. A model whose advance changes
// nothing but its clock (its object has no animation controller, no skinned container and
// no subset with an update handler: a floor's still pieces) rests after its first update: it
// leaves the walk, and every resting model of one kind (object, time rate, clock mode and
// clock value) shares one clock that the walk advances for all of them with the same
// arithmetic each of them would have done. So a floor's update costs what its few kinds of
// piece cost, not what its thousands of pieces would. A resting model wakes (its clock
// becomes its own again and it rejoins the walk in list order) when its clock is set, when
// it loads another object, and when its object gains something to advance.
// The flags and time rate that choose a model's clock are set when it is loaded, before
// its first update; a resting model keeps the ones it had when it came to rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CModel;
class D3DObject;

class ModelClocks {
 public:
  // A new model is awake, after every model made before it.
  static void Add(CModel* model);
  static void Remove(CModel* model);
  static void Wake(CModel* model);
  // After the model's clock-only advance of this walk: it rests with those of its kind.
  static void Rest(CModel* model);
  // The walk's first step: the resting kinds' clocks advance by the step (or take the
  // shared clock); those whose object now has more to advance wake.
  static void AdvanceResting(double timeStep, std::uint64_t walk);
  // The awake models, in list order.
  static const std::vector<CModel*>& Awake();
  // The object is being destroyed while models hold it: its resting models wake at the
  // next walk.
  static void ObjectGone(D3DObject* object);
  // Whether advancing a model of the object changes nothing but the model's clock; decided
  // once per walk for each object.
  static bool OnlyClockAdvances(D3DObject& object, std::uint64_t walk);
  // How many models rest, and in how many kinds (diagnostics and tests).
  static std::size_t RestingModels();
  static std::size_t RestingKinds();
  // Takes the models that came to rest during the walk off the awake list.
  static void EndWalk();

 private:
  // The model leaves its kind with the kind's clock as its own; a kind left empty goes.
  static void Leave(CModel* model);
  // The model takes its place in the awake list (when it is not there yet).
  static void Join(CModel* model);
};
