#pragma once

// What a transfer job (DownloadJob, UploadJob) posts while it runs. A job never touches a row,
// a window or a terminal: it posts these messages through the messengers it was given
// (TransferTargets) and whoever shows the transfer reads them.
//
// To the row (TransferTargets::row), in the order a transfer produces them:
//   MSG_TRANSFER_BAR_COLOR  'MBCL'  "color" int32 0x00RRGGBB. Uploads only, first of all: the
//                                   bar is drawn in red (0x00FF0000).
//   MSG_TRANSFER_STATUS     'MSTT'  "text" string: the trailing text ("Connecting...",
//                                   "Sending commands...", "Receiving data...", then progress
//                                   texts such as "42% 17KB"). A progress text is posted only
//                                   when it differs from the last one.
//   MSG_TRANSFER_RESET      'MRES'  "text" string: downloads only; bar value 0, label = "text"
//                                   (the local file's name as it is written), no trailing text.
//   MSG_TRANSFER_MAXIMUM    'MMAX'  "max_value" int64: the bar's maximum, the bytes this run
//                                   moves in total (0 to 4,294,967,295). Posted before the
//                                   first 'MUPP'. "file_size" int64, when known: the file's
//                                   whole length once the run is done (a resume's offset
//                                   plus this run's bytes), the size to show for the file.
//   MSG_TRANSFER_ADVANCE    'MUPP'  "data" int32: advance the bar by this many bytes (those
//                                   moved since the last 'MUPP'); "done" int64: bytes moved so
//                                   far in this run; "total" int64: the maximum of 'MMAX'. The
//                                   "data" values of a run add up to "done". Posted for the
//                                   first bytes, then at most ten times a second, and for the
//                                   last bytes (or where a broken run stopped), each followed
//                                   by its progress text.
//
// To the owner (TransferTargets::owner), exactly once, when the job's thread ends in any way
// (not when the job is destroyed while running: a destroyed job posts nothing more):
//   MSG_TRANSFER_ENDED      'MTRC'  "pointer": the owner's tag (TransferJob::Params::tag), for
//                                   lookup only, never dereferenced by the job;
//                                   "result" int32: a TransferResult;
//                                   "bytes" int64: data bytes moved in this run;
//                                   "total" int64: data bytes this run was to move (0 when the
//                                   run ended before it knew);
//                                   "download" bool; "task" int32, "ref" int32 from Params.
//
// To the application (TransferTargets::app):
//   kit::kAlertRequest      'ALRT'  from kit::MakeAlertRequest: every failure the user must
//                                   see, with its title, text and kind. Never after Cancel.
//   MSG_TRANSFER_DONE_SOUND 'SDDN'  no fields: the "transfer done" sound. Only when every
//                                   byte of a non-empty download, or every byte of an upload
//                                   (none included), has moved and the job was not cancelled.

#include "kit/FourCC.h"

#include <cstdint>

namespace hl {

constexpr uint32_t MSG_TRANSFER_STATUS = kit::FourCC("MSTT");
constexpr uint32_t MSG_TRANSFER_RESET = kit::FourCC("MRES");
constexpr uint32_t MSG_TRANSFER_ADVANCE = kit::FourCC("MUPP");
constexpr uint32_t MSG_TRANSFER_MAXIMUM = kit::FourCC("MMAX");
constexpr uint32_t MSG_TRANSFER_BAR_COLOR = kit::FourCC("MBCL");
constexpr uint32_t MSG_TRANSFER_ENDED = kit::FourCC("MTRC");
constexpr uint32_t MSG_TRANSFER_DONE_SOUND = kit::FourCC("SDDN");

// The upload's bar colour, 0x00RRGGBB.
constexpr int32_t kUploadBarColor = 0x00FF0000;

// How a job ended ('MTRC' "result").
enum class TransferResult : int32_t {
    Done = 0,       // every byte moved; the done sound was posted
    Empty = 1,      // a download whose data fork is empty: no local file, no sound
    Cancelled = 2,  // Cancel was called; nothing more is posted
    Failed = 3,     // could not start or go on (connect, commands, local file, refused
                    // object); an alert says why
    Broken = 4,     // the connection or the local file failed before the last byte; an alert
                    // says how many bytes moved, and what moved is kept for a resume
    Silent = 5,     // the server sent nothing for the silence limit (120 s); no alert
    Complete = 6,   // a resumed download the server had nothing more for: the local copy was
                    // whole already; nothing written, no sound
};

}  // namespace hl
