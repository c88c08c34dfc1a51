// The keys of the text table, named after the texts they stand for. Every
// lookup names its text through one of these.
#pragma once

namespace fm {

// Result messages.
inline constexpr const char* kIdsDeviceError = "IDS_0";
inline constexpr const char* kIdsCommunicateError = "IDS_1";
inline constexpr const char* kIdsPlugInTheDevice = "IDS_2";
inline constexpr const char* kIdsValidationPassed = "IDS_3";
inline constexpr const char* kIdsReportInvalid = "IDS_4";
inline constexpr const char* kIdsNotStarted = "IDS_9";
// Added to the communication error when the device could not be opened for lack
// of permission: what to do, with the udev rule missing and with it in force.
inline constexpr const char* kIdsPermissionDenied = "IDS_72";  // the udev rule is missing
// The verdict box: below the verdict and the file's name, a valid report's
// number and the time it was made, or why a report is invalid.
inline constexpr const char* kIdsVerdictNumber = "IDS_92";  // %1 the report's number
inline constexpr const char* kIdsVerdictMade = "IDS_93";    // %1 date and time
// From the report's data file: %1 the indicator's serial, %2 its verdict
// (kIdsOk or kIdsViolation).
inline constexpr const char* kIdsVerdictIndicator = "IDS_500";
inline constexpr const char* kIdsReasonNotFound = "IDS_94";
inline constexpr const char* kIdsReasonNotRegularFile = "IDS_95";
inline constexpr const char* kIdsReasonPermissionDenied = "IDS_96";
inline constexpr const char* kIdsReasonReadError = "IDS_97";
inline constexpr const char* kIdsReasonNoSeal = "IDS_98";
inline constexpr const char* kIdsReasonSealMismatch = "IDS_99";
// Standard input larger than any report, and standard input that could not be
// copied to the temporary folder.
inline constexpr const char* kIdsReasonTooLarge = "IDS_300";
inline constexpr const char* kIdsReasonSpoolFailed = "IDS_301";
inline constexpr const char* kIdsPermissionRulePresent = "IDS_90";  // the udev rule is in force
// The same where no udev rule is involved (Windows): another program may hold it.
inline constexpr const char* kIdsPermissionOtherProgram = "IDS_131";
// The signature's lines beneath the verdict (validate and the verdict box):
// its state, then who signed, the certificate and what made it trusted.
inline constexpr const char* kIdsSignatureTrusted = "IDS_102";
inline constexpr const char* kIdsSignatureNotTrusted = "IDS_103";  // %1 why
inline constexpr const char* kIdsSignatureBroken = "IDS_104";      // %1 why
inline constexpr const char* kIdsNotSigned = "IDS_105";
inline constexpr const char* kIdsSigner = "IDS_100";               // %1 subject, quoted
inline constexpr const char* kIdsSignerCertificateAt = "IDS_101";  // %1 fingerprint, %2 time
inline constexpr const char* kIdsSignerCertificate = "IDS_106";    // %1 fingerprint
inline constexpr const char* kIdsTrustedThrough = "IDS_120";       // %1 subject, %2 where
// validate's reasons on standard error, short (the English ones as --json
// gives them).
inline constexpr const char* kIdsShortNotFound = "IDS_460";
inline constexpr const char* kIdsShortNotRegularFile = "IDS_461";
inline constexpr const char* kIdsShortPermissionDenied = "IDS_462";
inline constexpr const char* kIdsShortReadError = "IDS_463";
inline constexpr const char* kIdsShortNoSeal = "IDS_464";
inline constexpr const char* kIdsShortSealMismatch = "IDS_465";
inline constexpr const char* kIdsShortTooLarge = "IDS_302";
inline constexpr const char* kIdsShortSpoolFailed = "IDS_303";
inline constexpr const char* kIdsShortSignatureMismatch = "IDS_466";  // %1 why
inline constexpr const char* kIdsShortNotTrusted = "IDS_467";         // %1 why
// The signature's appearance on the page: who (%1), when (%1 UTC, %2 local,
// %3 its offset) and what it means (%1, by default kIdsDefaultMeaning).
inline constexpr const char* kIdsAppearanceSigner = "IDS_470";
inline constexpr const char* kIdsAppearanceTime = "IDS_471";
inline constexpr const char* kIdsAppearanceMeaning = "IDS_472";
inline constexpr const char* kIdsDefaultMeaning = "IDS_473";
// Why a signature is not trusted, with what to do next.
inline constexpr const char* kIdsIssuerNotTrusted = "IDS_453";  // %1 the issuer's fingerprint
inline constexpr const char* kIdsSignerExpired = "IDS_454";
inline constexpr const char* kIdsSignerNotYetValid = "IDS_455";
inline constexpr const char* kIdsSignerOutsideNames = "IDS_456";
// The GUI: the stored signing identity cannot be used (%1 why).
inline constexpr const char* kIdsCannotBeSigned = "IDS_107";
// The title of the dialog that picks reports to validate.
inline constexpr const char* kIdsValidateReport = "IDS_130";
// Time-stamps. The report was signed without the timestamp its identity asks
// for (%1 why, %2 the command that adds one later).
inline constexpr const char* kIdsNotTimestamped = "IDS_400";
// The signature's line for a trusted time (%1 time, %2 the TSA's subject, quoted).
inline constexpr const char* kIdsTimestampedAt = "IDS_401";
// A time-stamp that does not count (%1 why).
inline constexpr const char* kIdsTimestampNotCounted = "IDS_402";
// A signature broken by what was changed after it (%1 what, one of the texts
// below, with the object or entry it names in parentheses).
inline constexpr const char* kIdsChangedAfterSigning = "IDS_540";
inline constexpr const char* kIdsChangeRewritten = "IDS_541";
inline constexpr const char* kIdsChangeAdded = "IDS_542";
inline constexpr const char* kIdsChangePage = "IDS_543";
inline constexpr const char* kIdsChangeCatalog = "IDS_544";
inline constexpr const char* kIdsChangeForm = "IDS_545";
inline constexpr const char* kIdsChangeInfo = "IDS_546";
inline constexpr const char* kIdsChangeTrailer = "IDS_547";
inline constexpr const char* kIdsChangeAnnotation = "IDS_548";
inline constexpr const char* kIdsChangeXrefStream = "IDS_549";
inline constexpr const char* kIdsChangeObjectStream = "IDS_550";
inline constexpr const char* kIdsChangeFreed = "IDS_551";
inline constexpr const char* kIdsChangeDssDropped = "IDS_552";
inline constexpr const char* kIdsChangeDss = "IDS_553";
inline constexpr const char* kIdsChangeLayout = "IDS_554";
// frostmark-cli timestamp, one line per file (%1 the file): timestamped at
// %2 by %3 (the TSA's subject, quoted), the first time or again (a renewal);
// or not, %2 why: invalid (%1 the reason), not signed, no timestamp made (%1
// why, in English).
inline constexpr const char* kIdsTimestampAdded = "IDS_520";
inline constexpr const char* kIdsTimestampRenewed = "IDS_521";
inline constexpr const char* kIdsNotTimestampedFile = "IDS_522";
inline constexpr const char* kIdsTimestampInvalid = "IDS_523";
inline constexpr const char* kIdsTimestampUnsigned = "IDS_524";
inline constexpr const char* kIdsTimestampNotMade = "IDS_525";
// Saving the report.
inline constexpr const char* kIdsSaveFailed = "IDS_71";  // %1 the file, %2 the reason
// The C library's locales (';' between them) whose texts of system errors are in
// the language of the messages.
inline constexpr const char* kIdsMessagesLocale = "IDS_91";
inline constexpr const char* kIdsComposeFailed = "IDS_73";
inline constexpr const char* kIdsSavedNoViewer = "IDS_74";   // %1 the file
inline constexpr const char* kIdsSimulatedMark = "IDS_75";   // across a simulated report
inline constexpr const char* kIdsHidUnavailable = "IDS_76";  // with kIdsPlugInTheDevice
// A signing identity is stored, but a simulated indicator's report is never signed.
inline constexpr const char* kIdsSimulatedNotSigned = "IDS_450";
// Beneath the verdict on a report made from a simulated indicator.
inline constexpr const char* kIdsVerdictSimulated = "IDS_451";

// The report: words of the zone table.
inline constexpr const char* kIdsBelow = "IDS_5";
inline constexpr const char* kIdsAbove = "IDS_6";
inline constexpr const char* kIdsFrom = "IDS_7";
inline constexpr const char* kIdsTo = "IDS_8";
inline constexpr const char* kIdsOk = "IDS_12";
inline constexpr const char* kIdsViolation = "IDS_13";
inline constexpr const char* kIdsCumulative = "IDS_14";
inline constexpr const char* kIdsResettable = "IDS_15";
inline constexpr const char* kIdsUnlimited = "IDS_16";
inline constexpr const char* kIdsNotSet = "IDS_17";
inline constexpr const char* kIdsHours = "IDS_18";
inline constexpr const char* kIdsMinutes = "IDS_19";
inline constexpr const char* kIdsNormalZone = "IDS_62";
inline constexpr const char* kIdsDegrees = "IDS_70";

// The report: the vendor's contact lines.
inline constexpr const char* kIdsCompanyName = "IDS_26";
inline constexpr const char* kIdsAddressLine1 = "IDS_27";
inline constexpr const char* kIdsAddressLine2 = "IDS_28";
inline constexpr const char* kIdsTelephone = "IDS_29";
inline constexpr const char* kIdsWebAddress = "IDS_30";

// The report: the identity.
inline constexpr const char* kIdsHardware = "IDS_32";
inline constexpr const char* kIdsSerial = "IDS_33";
inline constexpr const char* kIdsReportNumber = "IDS_35";
inline constexpr const char* kIdsIndicator = "IDS_36";

// The report: the zone table's headings.
inline constexpr const char* kIdsNumber = "IDS_37";
inline constexpr const char* kIdsConfiguration = "IDS_38";
inline constexpr const char* kIdsStatus = "IDS_39";
inline constexpr const char* kIdsTemperature = "IDS_40";
inline constexpr const char* kIdsCounterType = "IDS_41";
inline constexpr const char* kIdsAllowedTime = "IDS_42";

// The report: general information and measurement settings.
inline constexpr const char* kIdsGeneralInfo = "IDS_55";
inline constexpr const char* kIdsTimeZone = "IDS_56";
inline constexpr const char* kIdsFirstReading = "IDS_57";
inline constexpr const char* kIdsLastReading = "IDS_58";
inline constexpr const char* kIdsElapsedTime = "IDS_60";
inline constexpr const char* kIdsViolationFixed = "IDS_69";
inline constexpr const char* kIdsMeasurementSettings = "IDS_61";
inline constexpr const char* kIdsStartDelay = "IDS_64";
inline constexpr const char* kIdsLoggingRate = "IDS_66";
// In place of a time the indicator did not record (0).
inline constexpr const char* kIdsNotRecorded = "IDS_452";

}  // namespace fm
