// The message texts the program shows, by their language id. The code names
// them from here only, and a test checks that every language file defines
// each of them (a missing one would show the operator its number).
#pragma once

#include <cstdint>

namespace plaquet::textid {

inline constexpr int32_t kPlannedCount = 100012;      ///< "计划数量:" label
inline constexpr int32_t kCompletedCount = 100013;    ///< "完成数量:" label
inline constexpr int32_t kPiecePlacedNoDelete = 100014;
inline constexpr int32_t kLinesMerged = 100015;
inline constexpr int32_t kNotEnoughQuantity = 100016;
inline constexpr int32_t kPage = 100017;              ///< display preview page caption
inline constexpr int32_t kSizeMarkTargetsTitle = 100022;
inline constexpr int32_t kSummaryPiece = 100024;
inline constexpr int32_t kSummaryLeft = 100025;
inline constexpr int32_t kSummaryRight = 100026;
inline constexpr int32_t kSummaryTotal = 100027;
inline constexpr int32_t kShowProjection = 100028;
inline constexpr int32_t kHideProjection = 100029;
inline constexpr int32_t kSizeLibraryNotRead = 100320;   ///< size_lib.ini not saved over: not read whole
inline constexpr int32_t kProjectorLibrary = 100321;     ///< "投影裁片库": open the projector's piece library
inline constexpr int32_t kNotice = 100035;            ///< caption of questions and notes
inline constexpr int32_t kClearLayoutQuestion = 100036;
inline constexpr int32_t kSaveFirstQuestion = 100037;
inline constexpr int32_t kConfirm = 100038;           ///< caption: save first, export and cut
inline constexpr int32_t kNothingPlaced = 100039;
inline constexpr int32_t kQuitQuestion = 100040;
inline constexpr int32_t kSaveOnQuitQuestion = 100041;
inline constexpr int32_t kLanguageChinese = 100042;
inline constexpr int32_t kLanguageOther = 100043;
inline constexpr int32_t kCutQuestion = 100051;
inline constexpr int32_t kUntitled = 100052;
inline constexpr int32_t kApplyToPiece = 100058;
inline constexpr int32_t kApplyToDrawing = 100059;
inline constexpr int32_t kDuplicateRectangle = 100060;
inline constexpr int32_t kCalibrationUnavailable = 100200;
inline constexpr int32_t kImportFailed = 100201;
inline constexpr int32_t kImportNotes =
    100209; ///< heading of what an import could not take as it was
inline constexpr int32_t kLanguageAtNextStart = 100260;
inline constexpr int32_t kSettingsNotSaved = 100261;
inline constexpr int32_t kProjectNotOpened = 100262;
inline constexpr int32_t kProjectDamaged = 100263;
inline constexpr int32_t kProjectNotWritten = 100264;
inline constexpr int32_t kDisplayClickHint = 100340;   ///< under the display selection's list
inline constexpr int32_t kOutsideMachineArea = 100341; ///< status line: "%1" pieces off the table
inline constexpr int32_t kExportOutsideQuestion = 100342; ///< "%1" pieces off the table, export?
inline constexpr int32_t kNotCalibrated = 100343;
inline constexpr int32_t kFilterSupported = 100344; ///< file dialogs: every readable kind
inline constexpr int32_t kFilterOfType = 100345;    ///< file dialogs: "%1" names the kind
inline constexpr int32_t kRecoverySetAside = 100346;
inline constexpr int32_t kFilterFillSettings = 100360; ///< fill settings dialog: "*.ficfg"
inline constexpr int32_t kNoPhotograph = 100270;     ///< "识别皮料" without a photograph
inline constexpr int32_t kNoHideFound = 100271;      ///< the reason follows
inline constexpr int32_t kHideFileNotRead = 100272;  ///< opened without its hide; the reason follows
inline constexpr int32_t kHideUtilisation = 100273;  ///< status line label: use of the usable hide
inline constexpr int32_t kDetectingHide = 100274;
inline constexpr int32_t kHideFound = 100275;        ///< %1 area in m², %2 holes
inline constexpr int32_t kFillCounter = 100350;      ///< %1 placed of %2 pieces, %3 % of the free area
inline constexpr int32_t kNothingToFill = 100351;
inline constexpr int32_t kFilling = 100352;
inline constexpr int32_t kFillEnded = 100353;
inline constexpr int32_t kFillAccepted = 100354;     ///< %1 pieces added
inline constexpr int32_t kAbout = 101;                ///< "关于 Plaquet(&A)..." system menu entry

/// Every id above.
inline constexpr int32_t kAll[] = {
    kPlannedCount,
    kCompletedCount,
    kPiecePlacedNoDelete,
    kLinesMerged,
    kNotEnoughQuantity,
    kPage,
    kSizeMarkTargetsTitle,
    kSummaryPiece,
    kSummaryLeft,
    kSummaryRight,
    kSummaryTotal,
    kShowProjection,
    kHideProjection,
    kNotice,
    kClearLayoutQuestion,
    kSaveFirstQuestion,
    kConfirm,
    kNothingPlaced,
    kQuitQuestion,
    kSaveOnQuitQuestion,
    kLanguageChinese,
    kLanguageOther,
    kCutQuestion,
    kUntitled,
    kApplyToPiece,
    kApplyToDrawing,
    kDuplicateRectangle,
    kCalibrationUnavailable,
    kImportFailed,
    kLanguageAtNextStart,
    kSettingsNotSaved,
    kAbout,
    kProjectNotOpened,
    kProjectDamaged,
    kProjectNotWritten,
    kSizeLibraryNotRead,
    kProjectorLibrary,
    kImportNotes,
    kDisplayClickHint,
    kOutsideMachineArea,
    kExportOutsideQuestion,
    kNotCalibrated,
    kFilterSupported,
    kFilterOfType,
    kRecoverySetAside,
    kFilterFillSettings,
    kNoPhotograph,
    kNoHideFound,
    kHideFileNotRead,
    kHideUtilisation,
    kDetectingHide,
    kHideFound,
    kFillCounter,
    kNothingToFill,
    kFilling,
    kFillEnded,
    kFillAccepted,
};

} // namespace plaquet::textid
