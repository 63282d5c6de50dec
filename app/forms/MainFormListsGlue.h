// How the main window's handlers of the reference lists call the lists' logic
// (app/core/AbonentsBook.h, CodesTypes.h, RegisterFields.h) and dialogs
// (AbonentsBookForm.h, CodesTypesForm.h, ChangeCodeTypeForm.h,
// RegisterFieldsForm.h). Nothing here is compiled. MainFormLists.cpp now does
// all of it but the fills and mnChangeCodesTypesClick, whose calls stand at the
// end; the rest stays as the map from each handler to its functions.
//
// A helper the handlers share: the dialogs' view of the settings.
//
//   TListsContext TMainForm::ListsContext() const   // or a free helper in MainFormLists.cpp
//   {
//       TListsContext c;
//       c.DataDir = DataDir;
//       c.Language = Settings.Language;
//       c.modeConvertCodingIFace = Settings.modeConvertCodingIFace;
//       c.FontSize = Settings.FontSize;
//       c.SaveFileInUTF8 = Settings.SaveFileInUTF8;
//       c.ConfirmDelete = Settings.ConfirmDelete;
//       return c;
//   }
//
// Two fields the window needs beside RegisterFieldsList:
//   TRegisterFields RegisterFields;          // the fifteen captions and DateLength (windows-1251)
//   bool RegisterFieldsReadFailed = false;   // "fields.dat" existed but could not be read
//
// FormCreate, step 13 (LoadAbonentsNumbers): numbers of the book into cbFilterNumber.
//   if (auto numbers = LoadAbonentNumbers(DataFile(kAbonentsFileName))) {
//       cbFilterNumber->clear();
//       for (const auto& n : *numbers) cbFilterNumber->addItem(DefaultDisplayText(n));
//   }   // no value: the file is missing or unreadable, the items stay
//
// FormCreate, step 15 (LoadRegisterFields):
//   TRegisterFieldsLoad load = ::LoadRegisterFields(DataFile(kRegisterFieldsFileName));
//   RegisterFieldsList = std::move(load.List);
//   RegisterFields = load.Fields;            // the importer and the month summary read these
//   RegisterFieldsReadFailed = load.ReadFailed;
//
// FormDestroy (SaveRegisterFields): written always, unless it could not be read at start.
//   ::SaveRegisterFields(DataFile(kRegisterFieldsFileName), RegisterFieldsList, RegisterFieldsReadFailed);
//   (a false result needs no message: the program ends either way)
//
// mnRegisterFieldsClick:
//   ShowRegisterFields(RegisterFieldsList, ListsContext(), this);
//
// mnAbonentsBookClick: nothing of the window is refreshed afterwards.
//   ShowAbonentsBook(ListsContext(), this);
//
// LoadCodesTypesIndications(bool keepStatisticRows)   (FormCreate step 12 passes false)
//   const auto items = ReadCodesTypesIndications(DataFile(kCodesTypesFileName), Settings.SaveFileInUTF8);
//   if (items) {                              // no value: missing file, cbFilterCode keeps its items
//       cbFilterCode->clear();
//       for (const auto& s : *items) cbFilterCode->addItem(QString::fromUtf8(s));
//       if (KeepStatisticRowsOnReload(keepStatisticRows, lvStat->topLevelItemCount(), items->size()))
//           for (int i = 0; i < int(items->size()); ++i) lvStat->topLevelItem(i)->setText(0, cbFilterCode->itemText(i));
//       else
//           FillStatisticRows(...);           // the statistic list's own routine: one empty row per item and "All"
//   }
//   cbFilterType->clear();                    // in every case a copy of the code combo's items
//   for (int i = 0; i < cbFilterCode->count(); ++i) cbFilterType->addItem(cbFilterCode->itemText(i));
//   (keep the combos' edit texts as they were; FormCreate step 16 sets them afterwards)
//
// mnCodesTypesClick: the keep test is made before the reload.
//   const bool keep = cbFilterCode->count() == lvStat->topLevelItemCount() - 1;
//   if (ExecuteCodesTypes(DataDir, Settings.Language, Settings.modeConvertCodingIFace,
//                         Settings.SaveFileInUTF8, this))
//       LoadCodesTypesIndications(keep);
//
// mnChangeCodesTypesClick (the fills' engineer): the dialog part.
//   int mode = 0; std::string findText, replaceText;
//   QStringList items; for (int i = 0; i < cbFilterCode->count(); ++i) items << cbFilterCode->itemText(i);
//   if (!ExecuteChangeCodeType(mode, findText, replaceText, ListsContext(), items, this)) return;
//
// mnAddNoNameNumbersToAbonBookClick: only with at least one record; no busy cursor, no progress.
//   if (!TableDet.Active() || TableDet.VisibleCount() == 0) return;
//   const TNoNameOptions options{Settings.PhoneCodeTown, Settings.modePhoneCode, NoNameAbonent};
//   const std::string book = DataFile(kAbonentsFileName);
//   const TNoNameCollection c = AddNoNameNumbersFromTable(TableDet, 3, 6, options, book, Settings.SaveFileInUTF8);
//   if (c.BookMissing) { ShowErrorBox(kAbonentsOpenErrorMsg); RefreshGrid(); return; }
//   std::vector<std::string> numbers;
//   if (WriteNoNameNumbers(book, c.Lines, NoNameAbonent, Settings.SaveFileInUTF8, &numbers))
//       { cbFilterNumber->clear(); for (auto& n : numbers) cbFilterNumber->addItem(DefaultDisplayText(n)); }
//   RefreshGrid();                            // the scan moved the table's cursor
//
// mnAddNoNameNumbersToAbonBookFromFilterClick: only with at least one row in lvFilter.
//   rows = lvFilterItems' row count; cell(row, column) = the row's sub-item `column` as stored
//   (sub-item 1 the number, 2 the name):
//   const TNoNameCollection c = AddNoNameNumbersFromList(rows, cell, 2, 6, options, book, Settings.SaveFileInUTF8);
//   then WriteNoNameNumbers and the cbFilterNumber reload exactly as above (a missing book is created).
//
// The fills (mnFillNumberAbonents*, the import) name numbers with
//   const TAbonentLookup lookup = LoadAbonentLookup(DataFile(kAbonentsFileName), Settings.SaveFileInUTF8);
//   FindAbonentName(number, Settings.PhoneCodeTown, Settings.modePhoneCode, lookup);
// and turn codes into indications with
//   const TIndicationLookup codes = LoadIndicationLookup(DataFile(kCodesTypesFileName), Settings.SaveFileInUTF8);
//   codes.Find(key);                          // empty: no indication
#pragma once
