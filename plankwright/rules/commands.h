#pragma once

// Plankwright's command identifiers: menu items, accelerators, context menus and controls.

namespace plankwright {

inline constexpr int kCmdOk = 1;
inline constexpr int kStatusBar = 501;
inline constexpr int kHelpText = 502;
inline constexpr int kFileCheckTimer = 503;
inline constexpr int kCmdSortOriginalData = 504;
inline constexpr int kCmdSetColumnWidths = 505;
// The identifier every menu separator carries; never dispatched.
inline constexpr int kCmdMenuSeparator = 506;
inline constexpr int kCmdRedraw = 507;
inline constexpr int kCmdNew = 508;
inline constexpr int kCmdOpen = 509;
inline constexpr int kCmdSave = 510;
inline constexpr int kCmdSaveAs = 511;
inline constexpr int kCmdExit = 512;
inline constexpr int kCmdAbout = 513;
inline constexpr int kCmdFind = 514;
inline constexpr int kCmdReload = 515;
inline constexpr int kCmdUnSort = 516;
inline constexpr int kCmdReSort = 517;
inline constexpr int kCmdTrueImageSize = 518;
inline constexpr int kCmdCaseSensitive = 519;
inline constexpr int kCmdFont = 520;
inline constexpr int kCmdClearRecent = 523;
// F1: the help pages.
inline constexpr int kCmdHelpContents = 524;
inline constexpr int kCmdReopenWithDelimiter = 550;
inline constexpr int kCmdUndo = 526;
inline constexpr int kCmdRedo = 527;
inline constexpr int kCmdRecentFirst = 1000;  // 1000 ... 1009: recent entries 0 ... 9
inline constexpr int kCmdRecentLast = 1009;
inline constexpr int kGrid = 20000;
inline constexpr int kCmdEditorCut = 20015;
inline constexpr int kCmdEditorCopy = 20016;
inline constexpr int kCmdEditorDelete = 20017;
inline constexpr int kCmdEditorPaste = 20018;
inline constexpr int kCmdSelectImage = 20019;
inline constexpr int kCmdUnmarkRow = 20021;
inline constexpr int kCmdInsertRow = 20022;
inline constexpr int kCmdDeleteRow = 20023;
inline constexpr int kCmdRestoreOrder = 20024;
inline constexpr int kCmdDeleteColumn = 20025;
inline constexpr int kCmdInsertColumn = 20026;
inline constexpr int kCmdSetHeaderText = 20027;
inline constexpr int kCmdEditRecord = 20028;
inline constexpr int kCmdMoveRowUp = 20029;
inline constexpr int kCmdMoveRowDown = 20030;
inline constexpr int kCmdGoToRow = 20032;
// The header menu's column commands from the menu bar: they ask for the column first.
inline constexpr int kCmdMenuInsertColumn = 20033;
inline constexpr int kCmdMenuDeleteColumn = 20034;
inline constexpr int kCmdMenuSetHeaderText = 20035;
// The filter box: showing it (Ctrl+Shift+F), and the filter it asks for.
inline constexpr int kCmdShowFilter = 20036;
inline constexpr int kCmdFilterRows = 20037;

}  // namespace plankwright
