/*
 * Plain integers in one shared number space tie a button, menu item or key to its entry in the
 * command table: CommandEntry::command holds such a number and FindCommand looks it up. Controls
 * and a timer draw from the same space, so a new number must differ from theirs as well. The
 * values lie in three groups, 1 to 2, 500 to 552 and 20000 to 20048, with gaps inside the last
 * two. Two constants of equal value still compile, but a lookup by number could not tell them
 * apart.
 */
#pragma once

// Zellom's command identifiers: toolbar buttons, menu items, accelerators and controls.

namespace zellom {

inline constexpr int kCmdOk = 1;
inline constexpr int kCmdCancel = 2;
inline constexpr int kToolbar = 500;
inline constexpr int kStatusBar = 501;
inline constexpr int kHelpText = 502;
inline constexpr int kFileCheckTimer = 503;
inline constexpr int kCmdOpen = 504;
inline constexpr int kCmdEditInPlace = 505;
inline constexpr int kCmdEditFixed = 506;
inline constexpr int kCmdEditDialog = 507;
inline constexpr int kCmdSaveAs = 508;
inline constexpr int kCmdUnSort = 509;
// These four run Cut, Copy, Paste, Delete, while the cell and editor sets below put Delete before
// Paste. A fixed offset therefore does not map one set to another: 512 + 19506 is 20018,
// kCmdCellDelete, not kCmdCellPaste.
inline constexpr int kCmdCut = 510;
inline constexpr int kCmdCopy = 511;
inline constexpr int kCmdPaste = 512;
inline constexpr int kCmdDelete = 513;
inline constexpr int kCmdUndo = 514;
inline constexpr int kCmdReload = 515;
inline constexpr int kCmdSearch = 516;
inline constexpr int kCmdFont = 517;
inline constexpr int kCmdVisible = 518;
inline constexpr int kCmdCancelEdit = 519;
inline constexpr int kCmdPrint = 520;
inline constexpr int kCmdSummaryReport = 521;
inline constexpr int kCmdOnlineHelp = 522;
inline constexpr int kCmdFocusColor = 523;
inline constexpr int kCmdNonFocusColor = 524;
inline constexpr int kCmdEditColor = 525;
inline constexpr int kCmdEnterDown = 526;
inline constexpr int kCmdEnableColors = 527;
inline constexpr int kCmdFixedAlwaysVisible = 528;
inline constexpr int kCmdFixedAbove = 529;
inline constexpr int kCmdSortOriginalData = 530;
inline constexpr int kCmdFitColumns = 531;
// 532 is left out, so these numbers cannot be walked as an unbroken run.
inline constexpr int kCmdKillEdit = 533;
inline constexpr int kCmdTutorial1 = 534;
inline constexpr int kCmdTutorial2 = 535;
inline constexpr int kCmdTutorial3 = 536;
inline constexpr int kCmdTutorial4 = 537;
inline constexpr int kCmdLocalHelp = 538;
inline constexpr int kCmdMonitorFile = 539;
inline constexpr int kCmdFitColumnsToo = 540;
inline constexpr int kCmdRedo = 541;
inline constexpr int kCmdReopenWithDelimiter = 550;
inline constexpr int kCmdFilter = 551;      // shows the filter box and goes to it
inline constexpr int kCmdFilterRows = 552;  // shows the rows the filter box asks for
inline constexpr int kGrid = 20000;
inline constexpr int kInPlaceEditor = 20001;
inline constexpr int kFixedEditor = 20002;
inline constexpr int kCmdCellCut = 20016;
inline constexpr int kCmdCellCopy = 20017;
inline constexpr int kCmdCellDelete = 20018;
inline constexpr int kCmdCellPaste = 20019;
// The editor set keeps the order of the cell set, each number 4 higher: 20018 + 4 is 20022, Delete
// in both.
inline constexpr int kCmdEditorCut = 20020;
inline constexpr int kCmdEditorCopy = 20021;
inline constexpr int kCmdEditorDelete = 20022;
inline constexpr int kCmdEditorPaste = 20023;
inline constexpr int kCmdInsertDate = 20024;
inline constexpr int kCmdInsertTime = 20025;
inline constexpr int kCmdFormatNumber = 20026;
inline constexpr int kCmdFormatCurrency = 20027;
inline constexpr int kCmdSumCells = 20028;
inline constexpr int kCmdFillColumnRight = 20029;
inline constexpr int kCmdFillRowDown = 20030;
inline constexpr int kCmdFillCornerAll = 20031;
inline constexpr int kCmdInPlaceEdit = 20032;
inline constexpr int kCmdInsertRows = 20033;
inline constexpr int kCmdSelectRows = 20034;
inline constexpr int kCmdDeleteRows = 20035;
inline constexpr int kCmdSelectColumns = 20036;
inline constexpr int kCmdInsertColumns = 20037;
inline constexpr int kCmdDeleteColumns = 20038;
inline constexpr int kCmdSelectHeaderColumn = 20039;
// Delete comes before Insert here, the reverse of the block columns above: 20037 + 3 is 20040, a
// delete and not an insert.
inline constexpr int kCmdDeleteHeaderColumn = 20040;
inline constexpr int kCmdInsertHeaderColumn = 20041;
inline constexpr int kCmdSetHeaderText = 20042;
inline constexpr int kCmdEditRecord = 20043;
inline constexpr int kCmdBeginEdit = 20044;
inline constexpr int kCmdGoToCell = 20046;
// The identifier the cell menu's separators carry; no command.
inline constexpr int kCmdMenuSeparator = 20048;

}  // namespace zellom
