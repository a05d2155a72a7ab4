#pragma once

namespace varnolix {

// The names of the files the program keeps in its data directory.

// The four data files.
inline constexpr const char* kIndexFileName = "VRNXMAIN.IDX";
inline constexpr const char* kSlideFileName = "VRNXMAIN.DAT";
inline constexpr const char* kHistoryFileName = "VRNXLOG.DAT";
inline constexpr const char* kPhotoFileName = "VRNXCAMR.DAT";
// The four together: what the directory lock holds (platform/dir_lock.h).
inline constexpr const char* kDataFileNames[] = {kIndexFileName, kSlideFileName, kHistoryFileName,
                                                 kPhotoFileName};

// The print-outs, written as text in place of a printer.
inline constexpr const char* kPrinterFileName = "VRNXPRN.TXT";
// The report of each start-up repair, appended.
inline constexpr const char* kRepairLogName = "VRNXREPR.TXT";
// The index file as it was before the last rebuild.
inline constexpr const char* kIndexBackupName = "VRNXMAIN.IDX.bak";

}  // namespace varnolix
