// The OBJ_ family of the script API: a field object's channels, flags and parameters read and
// written at once, the object found by id. With no object of that id a setter does nothing and
// a getter answers 0 (OBJ_GetDirID -1).
#include "field/field_object.h"
#include "field/field_script_apis.h"
#include "field/object_list.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"

namespace {

using brosselt::CObject;
using brosselt::FindObject;
using S = const char*;

// The flag is a template argument, so each flag gets a plain (id, on) function of its own to put
// in the table; the object's other flag bits keep their values.
template <CObject::Flag F>
void SetFlag(int id, bool on) {
  if (CObject* o = FindObject(id)) o->SetFlag(F, on);
}

// The result of CObject::SetParam is dropped: a refused index, such as -1 or 1024, shows up in the
// log but not in the script.
void SetParam(int id, int index, int value) {
  if (CObject* o = FindObject(id)) o->SetParam(index, value);
}

// The vector setters: position, offset, scale, centre and the yaw-first angle.
template <void (CObject::*Set)(float, float, float)>
void SetVector(int id, float x, float y, float z) {
  // A call through a pointer to a virtual member still dispatches on the object, so a derived
  // class's override runs.
  if (CObject* o = FindObject(id)) (o->*Set)(x, y, z);
}

void SetColor(int id, float r, float g, float b, float a) {
  if (CObject* o = FindObject(id)) o->SetColor(r, g, b, a);
}

// Takes any integer, as CObject::SetDirID wraps it: 9 gives direction 1 and -1 gives 7.
void SetDirID(int id, int direction) {
  if (CObject* o = FindObject(id)) o->SetDirID(direction);
}

// From its beginning even when it is already playing.
void SetAnime(int id, S name, bool loop) {
  if (CObject* o = FindObject(id)) {
    // The clear has to come first; after SetAnime it would act on the animation just set. Both do
    // nothing in the base class.
    o->ClearAnime();
    o->SetAnime(name, loop, 0.0);
  }
}

// The rate is passed on unchecked. With 0 or a negative one the base Update no longer moves the
// scene direction, though the object stays active.
void SetTimeRate(int id, double rate) {
  if (CObject* o = FindObject(id)) o->SetTimeRate(rate);
}

void Backup(int id) {
  if (CObject* o = FindObject(id)) o->Backup();
}

void Restore(int id) {
  if (CObject* o = FindObject(id)) o->Restore();
}

// An answer of 0 is ambiguous: no such object, an index outside the list, or a stored 0.
int GetParam(int id, int index) {
  const CObject* o = FindObject(id);
  return o ? o->GetParam(index) : 0;
}

// Makes one getter per channel and axis. Component counts in storage order, which for the angle is
// pitch, yaw, roll, unlike the yaw-first order of the setter.
template <const D3DXVECTOR3& (CObject::*Get)() const, int Component>
double GetComponent(int id) {
  const CObject* o = FindObject(id);
  if (!o) return 0.0;
  const D3DXVECTOR3& v = (o->*Get)();
  // Component is not range-checked: whatever is neither 0 nor 1 reads z.
  return Component == 0 ? v.x : Component == 1 ? v.y : v.z;
}

template <int Component>
double GetColor(int id) {
  const CObject* o = FindObject(id);
  if (!o) return 0.0;
  const D3DXCOLOR& c = o->GetColor();
  return Component == 0 ? c.r : Component == 1 ? c.g : Component == 2 ? c.b : c.a;
}

// The answer for a missing object is -1 because 0 is itself a direction.
int GetDirID(int id) {
  const CObject* o = FindObject(id);
  return o ? o->GetDirID() : -1;
}

// Nil or an empty name asks for the current animation.
double GetAnimeTime(int id, S name) {
  const CObject* o = FindObject(id);
  if (!o) return 0.0;
  // Null and "" both become null, so GetAnimeTime has one form of "current" to handle; the null
  // test must stand before the dereference.
  return o->GetAnimeTime(name && *name ? name : nullptr);
}

double GetTimeRate(int id) {
  const CObject* o = FindObject(id);
  return o ? o->GetTimeRate() : 0.0;
}

// The channel setters are overloaded, and SetVector's parameter type picks the three-float form.
// Yaw, pitch and roll read components 1, 0 and 2 of the stored angle.
constexpr ScriptApiEntry kEntries[] = {
    Function<"OBJ_SetActive", &SetFlag<CObject::kActive>>(),
    Function<"OBJ_SetVisible", &SetFlag<CObject::kVisible>>(),
    Function<"OBJ_SetParam", &SetParam>(),
    Function<"OBJ_SetPos", &SetVector<&CObject::SetPos>>(),
    Function<"OBJ_SetOffset", &SetVector<&CObject::SetOffset>>(),
    Function<"OBJ_SetScale", &SetVector<&CObject::SetScale>>(),
    Function<"OBJ_SetCenter", &SetVector<&CObject::SetCenter>>(),
    Function<"OBJ_SetAngle", &SetVector<&CObject::SetAngle>>(),
    Function<"OBJ_SetColor", &SetColor>(),
    Function<"OBJ_SetDirID", &SetDirID>(),
    Function<"OBJ_SetAnime", &SetAnime>(),
    Function<"OBJ_SetTimeRate", &SetTimeRate>(),
    Function<"OBJ_Backup", &Backup>(),
    Function<"OBJ_Restore", &Restore>(),
    Function<"OBJ_GetParam", &GetParam>(),
    Function<"OBJ_GetPosX", &GetComponent<&CObject::GetPos, 0>>(),
    Function<"OBJ_GetPosY", &GetComponent<&CObject::GetPos, 1>>(),
    Function<"OBJ_GetPosZ", &GetComponent<&CObject::GetPos, 2>>(),
    Function<"OBJ_GetOffsetX", &GetComponent<&CObject::GetOffset, 0>>(),
    Function<"OBJ_GetOffsetY", &GetComponent<&CObject::GetOffset, 1>>(),
    Function<"OBJ_GetOffsetZ", &GetComponent<&CObject::GetOffset, 2>>(),
    Function<"OBJ_GetScaleX", &GetComponent<&CObject::GetScale, 0>>(),
    Function<"OBJ_GetScaleY", &GetComponent<&CObject::GetScale, 1>>(),
    Function<"OBJ_GetScaleZ", &GetComponent<&CObject::GetScale, 2>>(),
    Function<"OBJ_GetCenterX", &GetComponent<&CObject::GetCenter, 0>>(),
    Function<"OBJ_GetCenterY", &GetComponent<&CObject::GetCenter, 1>>(),
    Function<"OBJ_GetCenterZ", &GetComponent<&CObject::GetCenter, 2>>(),
    Function<"OBJ_GetYaw", &GetComponent<&CObject::GetAngle, 1>>(),
    Function<"OBJ_GetPitch", &GetComponent<&CObject::GetAngle, 0>>(),
    Function<"OBJ_GetRoll", &GetComponent<&CObject::GetAngle, 2>>(),
    Function<"OBJ_GetColorR", &GetColor<0>>(),
    Function<"OBJ_GetColorG", &GetColor<1>>(),
    Function<"OBJ_GetColorB", &GetColor<2>>(),
    Function<"OBJ_GetColorA", &GetColor<3>>(),
    Function<"OBJ_GetDirID", &GetDirID>(),
    Function<"OBJ_GetAnimeTime", &GetAnimeTime>(),
    Function<"OBJ_GetTimeRate", &GetTimeRate>(),
};

}  // namespace

// The table has static storage, so its entries last as long as the program.
ScriptApiList FieldObjectApi() { return kEntries; }
