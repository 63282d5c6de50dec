// How the main window's filter, counts and statistic handlers call their logic
// (app/core/FilterEngine.h, FilterPanel.h, Counts.h, FilterStatistic.h) and
// the services dialog (ServicesIDForm.h). Nothing here is compiled; it is the
// wiring, written out so that MainFormFilter.cpp and MainFormCounts.cpp stay
// short. Handlers are already connected in MainForm.cpp (check boxes to
// `toggled`, so a box set from code runs its handler as a click does).
//
// Texts between the controls and the table: owners, numbers and operator
// codes are ASCII, `toStdString()` gives their bytes. The code and type combos
// hold indications, stored UTF-8 in the table unless SaveFileInUTF8 is off:
//   std::string IndicationBytes(const QString& text)   // helper in MainFormFilter.cpp
//   {   const std::string utf8 = text.toStdString();
//       return Settings.SaveFileInUTF8 ? utf8 : ConvertCoding(utf8, cmUtf8ToWin1251); }
//
// One member MainForm.h needs, shared by the filter and the menu command:
//   // Recomputes lvStat from `view`; false (with the reason) when a Sec, Min or
//   // Cost text is no number.
//   bool ComputeFilterStatistic(FilterViewModel& view, bool rebuild, std::string* error = nullptr);
// Body: the indications are cbFilterCode's items; each row's key is
// IndicationBytes(item) and its caption on screen the item text. Run
//   ::ComputeFilterStatistic(list, rebuild, keys, MsgAll.toStdString(),
//                            TRowSource{view.RowCount(), [&](int r, int c) { return view.ItemView(r, c); }});
// (without rebuild `list` is read from lvStat first: key IndicationBytes(text(0)), sums text(1..3)),
// then refill lvStat from `list` (caption, Sec, Min, Cost) also after an error:
// the rows before the bad text keep their new sums.
//
// --- btnCheckedDataFilterClick --------------------------------------------------------------
//   if (TableDet.FieldCount() < 12) ShowMessageBox(MsgBaseNotCreated);       // and go on
//   if (TableDet.IndexDefsCount() == 0) { ShowMessageBox("Any Indexes not present"); return; }
//   TFilterCriteria c;  chkb* -> c.Owner..c.Exclude;  edFilterOwner, cbFilterNumber,
//   cbFilterOperCode texts -> OwnerText, NumberText, OperCodeText;  cbFilterCode/cbFilterType
//   -> IndicationBytes(...);  dtpDateBegin/End -> MakeDateKey(y, m, d);  Today from
//   QDate::currentDate();  Settings.CallsID/SMSID/MMSID/PhoneCodeTown.
//   if (!FilterInputsComplete(c)) return;                 // silently, nothing changed
//   SplashScope splash(FilterSplash, true);  Form()->SetCounter1("1 / 1");
//   SetDataSourceEnabled(false);
//   lvFilterItems->BeginUpdate(); lvFilterItems->Clear(); stFilterRecCount "0"; ResetCountsRow(*lvCountsItems);
//   TFilterResult r = RunFilter(TableDet, c,
//       [&](const TFilterRow& row) { lvFilterItems->AppendRow(row); },
//       [&](int64_t recNo, int64_t count) { if (auto* f = splash.Form()) f->SetCounter2(recNo, count); });
//   lvFilterItems->EndUpdate();                            // one insertion for all rows
//   std::string error = r.Error;
//   if (r.Completed && !ComputeFilterStatistic(*lvFilterItems, true, &error)) {}  // error filled
//   stFilterRecCount = lvFilterItems->RowCount();          // also after an error
//   SetDataSourceEnabled(true);
//   if (error.empty()) ApplyGridColumnTitles();
//   splash.RestoreCursor();  stRecNo = TableDet.RecNo();  splash.Release();
//   if (!error.empty()) ShowErrorBox("Filtering stopped: " + error);  // the rows so far stay
//
// --- the index choice (edFilterOwnerChange, dtpDateEndChange, chkbFilterOwnerClick,
//     chkbFilterDateClick, and dtpDateBeginChange after it sets the end date) ---------------
//   if (TableDet.IndexDefsCount() == 0) return;
//   TableDet.SetIndexName(FilterIndexTagName(Settings.ForceDateIndex, chkbFilterDate->isChecked()));
//   RefreshGrid();
//
// --- dtpDateBeginChange -------------------------------------------------------------------
//   end := MonthEndDate(EncodeDate(begin)) (util/Dates.h, Formats.h), DecodeDate -> dtpDateEnd;
//   then the index choice.
//
// --- the check boxes ------------------------------------------------------------------------
//   Enable(w, on): w->setEnabled(on); for inputs also the colour: palette Base =
//   clWindow (QPalette::Base of the style) when on, clBtnFace (QPalette::Button) when off.
//   chkbFilterOwnerClick:    edFilterOwner by chkbFilterOwner, coloured; index choice.
//   chkbFilterDateClick:     lDateBegin, lDateEnd, dtpDateBegin, dtpDateEnd by chkbFilterDate (no colour); index choice.
//   chkbFilterNumberClick:   cbFilterNumber, coloured.
//   chkbFilterCodeClick:     lFilterCode and cbFilterCode; cbFilterCode coloured.
//   chkbFilterTypeClick:     lFilterType and cbFilterType; cbFilterType coloured.
//   chkbFilterOperCodeClick: cbFilterOperCode by chkbFilterOperCode whichever box was clicked, coloured.
//   chkbFilterExcludeClick:  chkbFilterNumber, chkbFilterOperCode, chkbFilterCalls, chkbFilterSMS,
//                            chkbFilterMMS, chkbFilterCode, chkbFilterType, chkbFilterExclude take
//                            lime (Qt::green, 0x00FF00) when Exclude is checked, else button face.
//
// --- btnSortFilterOwnerClick --------------------------------------------------------------
//   items of edFilterOwner -> std::vector<std::string>; SortOwnerItems(items);
//   ReplaceComboItems(edFilterOwner, items) (keeps the combo's text; duplicates stay).
//
// --- lvFilterColumnClick(column) / lvFilterCompare(row1, row2) --------------------------------
//   SortColumn = column;  lvFilterItems->SortByColumn(column, CompareFilterViewText);  (always ascending)
//   lvFilterCompare: CompareFilterViewText(lvFilterItems->ItemView(row1, SortColumn), ...ItemView(row2, SortColumn)).
//   Rows a later filter run adds come in their scan order.
//
// --- lvFilterMouseMove ----------------------------------------------------------------------
//   for each grid column i: dbgDetaliz width := lvFilter width(i) - (i == 0 ? 12 : 1);
//   for i in 0..11: lvCounts width(i) := lvFilter width(i).
//
// --- mnAddPhoneNumberToFilterNumberClick / mnPhoneNumberToClipboardClick ------------------
//   number := TableDet.FieldByName("Number").AsString() when TableDet.RecNo() > 0;
//   a selected row of lvFilter wins: its SubItem(row, 1), and the selection is cleared;
//   then cbFilterNumber->setEditText(number) or Clipboard->setText(number). Nothing when neither.
//
// --- FillFilterViewByFieldValue(value, position) ------------------------------------------
//   BulkUpdate of lvFilterItems; Clear; ResetCountsRow(*lvCountsItems);
//   ScanByFieldValue(TableDet, value, position, [&](auto& row) { lvFilterItems->AppendRow(row); });
//   no progress window, no counter, no statistic.
//
// --- mnToCountAndFindMaxActivityClick (MainFormCounts.cpp) -----------------------------------
//   if (TableDet.RecordCount() == 0) return;
//   SetDataSourceEnabled(false);  TCountsResult r = CountTable(TableDet);  (one pass, ends on the last record)
//   if (!r.Ok) { SetDataSourceEnabled(true); ShowErrorBox(r.Error); return; }   // totals kept
//   WriteCounts(r.Values) (below);  stRecNo = TableDet.RecNo();  SetDataSourceEnabled(true).
//
// --- mnToCountAndFindMaxActivityFilterClick --------------------------------------------------
//   if (lvFilterItems->RowCount() == 0) return;
//   r = CountRows(TRowSource over lvFilterItems);  !r.Ok -> ShowErrorBox(r.Error);  else WriteCounts.
//
//   WriteCounts: if lvCountsItems has no row, ResetCountsRow; BulkUpdate of lvCountsItems;
//   sub-items 5..9 := Totals; sub-item 1 := Number; sub-item 2 := "" (a name from an earlier
//   count must not stand beside a new number); when Number is not empty:
//   name = FindCountsAbonentName(DataFile(kAbonentsFileName), Settings.SaveFileInUTF8, Number, exists);
//   !exists -> ShowMessageBox("File is not exists!"); else a non-empty name -> sub-item 2;
//   then sub-items 3, 4, 10 := Code, Type, Roaming. (SetItem(0, index + 1, text).)
//
// --- mnCountFilterStatisticClick -------------------------------------------------------------
//   if (lvFilterItems->RowCount() > 0 && !ComputeFilterStatistic(*lvFilterItems, true, &error))
//       ShowErrorBox(error);
//
// --- ResetCountsRow / ApplyFontAndCountsHeight --------------------------------------------
//   As written in MainFormCounts.cpp; the height rule is ::CountsRowHeight(size, height, use)
//   (app/core/Counts.h; the window has a member of the same name, hence the "::").
//
// --- LoadCodesTypesIndications (MainFormLists.cpp), when it builds lvStat anew --------------
//   for (const TStatisticRow& row : FillStatisticRows(keys, MsgAll.toStdString()))  // each indication once
//       lvStat row: caption = the combo's item text for the key (MsgAll for the last), three empty sums.
//
// --- mnServicesIDClick (MainFormLists.cpp) ---------------------------------------------------
//   QStringList types; for (int i = 0; i < cbFilterType->count(); ++i) types << cbFilterType->itemText(i);
//   ShowServicesID(Settings, types, ListsContext(), this);   // writes CallsID/SMSID/MMSID on Close
#pragma once
