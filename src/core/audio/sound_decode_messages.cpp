/*
 * Turns numeric audio error codes into text for the log. Both lookups keep no state and return
 * string literals, so the caller frees nothing and can pass the result straight to a %s. A code
 * without a case gets a general text instead of null.
 */
#include "core/audio/sound_decode.h"

// The cases form two separate ranges, 1 to 21 and 512 to 515; 0 and the codes between them, such
// as 22, give the default text.
const char* AcmErrorText(int code) {
  switch (code) {
    case 1: return "unspecified error.";
    case 2: return "device ID out of range.";
    case 3: return "driver failed enable.";
    case 4: return "device already allocated.";
    case 5: return "device handle is invalid.";
    case 6: return "no device driver present.";
    case 7: return "memory allocation error.";
    case 8: return "function isn't supported.";
    case 9: return "error value out of range.";
    case 10: return "invalid flag passed.";
    case 11: return "invalid parameter passed.";
    case 12: return "handle being used.";
    case 13: return "specified alias not found.";
    case 14: return "bad registry database.";
    case 15: return "registry key not found.";
    case 16: return "registry read error.";
    case 17: return "registry write error.";
    case 18: return "registry delete error.";
    case 19: return "registry value not found.";
    case 20: return "driver does not call DriverCallback.";
    case 21: return "more data to be returned.";
    case 512: return "The requested operation cannot be performed.";
    case 513: return "busy.";
    case 514: return "The stream header specified in pash is currently not prepared.";
    case 515: return "The user chose the Cancel button or the Close command on the System menu to close the dialog box.";
    default: return "unknown error.";
  }
}

// Takes the negative result of ov_open_callbacks, as DecodeOggSound passes it. The cases skip -130
// and -131, which therefore read as unknown.
const char* OggOpenErrorText(int code) {
  switch (code) {
    case -134: return "Vorbis version mismatch.";
    case -133: return "Invalid Vorbis bitstream header.";
    case -132: return "Bitstream does not contain any Vorbis data.";
    case -129: return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case -128: return "A read from media returned an error.";
    default: return "unknown error.";
  }
}
