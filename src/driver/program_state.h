// ProgramState: all program-wide state of one run, in one plain record.
//
// Run value-initialises it (all zero: switches off, counts 0, texts empty)
// and hands its parts to the stages by reference.
#pragma once

#include "common/counted_text.h"
#include "imail/imail_cf.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/run_files.h"

namespace balvore {

struct ProgramState {
  ConverterSettings settings;
  GroupTemplateTable templates;
  // The first command-line argument as shown by fatal error 255.
  CountedText<79> first_argument;
  // Every file name of the run, formed once the settings are read.
  RunFiles files;
  // Whether the presence checks found a MAREAS.DAT to replace.
  bool had_mareas = false;
  ImailCfHeader imail_header;
  ImailCfImage imail_image;
};

}  // namespace balvore
