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

// The journal of a change that replaces several files at once
// (records/commit_journal.h); present only while such a change is under way.
inline constexpr const char* kCommitJournalName = "VRNXMAIN.JNL";
// A new file waiting to replace the one of the same name after this prefix
// (beside it: in the data directory, or beside the target of a data file
// that is a symbolic link).
inline constexpr const char* kStagedPrefix = ".varnolix-staged-";
// The folder of the scratch copy an import files its rows into, or an
// undelete brings its records back in; it ends in six random characters.
inline constexpr const char* kImportScratchPrefix = ".varnolix-import-";

}  // namespace varnolix
