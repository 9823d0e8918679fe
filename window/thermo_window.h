// The thermometer window: one per open thermometer of the schematic.
// [UI thread] for every member.
#pragma once

#include <windows.h>

#include <memory>

#include "forms/forms.h"
#include "module/host_records.h"

class RunControl;

struct TThermo : forms::Form {
  // Stores the record, runs FormCreate on layout TTHERMO and builds the
  // window and its controls from it before returning. Throws when any of it
  // fails (a RangeError for a bad schematic index, before any window is
  // made); the window is then gone and nothing leaks.
  // A constructed TThermo belongs to its window: it is deleted when the
  // window is destroyed, after the outermost dispatch has returned.
  TThermo(HWND owner, SharedVarDll record);
  ~TThermo() override;

  forms::StatusBar Erreur;
  forms::Panel Panel3;
  forms::GroupBox GroupBox8;
  forms::GroupBox GroupBox3;
  forms::GroupBox Val1;
  forms::Label VaV1;
  forms::Edit Edit1;
  forms::MaskEdit T2;
  forms::Label LabFin;
  forms::LatchButton AM;
  forms::Label Pow1;
  forms::MaskEdit Tps;
  forms::Label LabT;
  forms::Label Paus2;
  forms::LatchButton Pause;
  forms::Edit Edit2;
  forms::Label Label1;
  forms::ProgressBar BarTher;

  // The instance record; shared so that it lives until both the window and
  // the measuring thread are done with it. Null once FormDestroy has run.
  SharedVarDll PDDllF;
  // The current or last run; null before the first Power on.
  std::shared_ptr<RunControl> Run;

  // Decides what the window and its controls are made with, before any of
  // them exists, so that each is made once as it first shows.
  void FormCreate(Design& design);
  void FormCloseQuery(bool& CanClose);
  void FormClose(forms::CloseAction& Action);
  void FormDestroy();
  bool FormHelp(WORD Command, LONG_PTR Data, bool& CallHelp);

  // Power, Pause and the live display.
  void AMClick();
  void PauseClick();
  void WMAffMesTd(WPARAM wParam, LPARAM lParam);
  LRESULT OnRunMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void ShowIdleButtons();

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};
