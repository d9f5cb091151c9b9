#pragma once

// Ids of the controls that only the Windows dialog names: its labels, whose texts it
// sets from the catalog, and the progress bar it makes while a search runs. Plain
// definitions, so that the resource script reads them too.
#define IDC_DEFINITION_LABEL 1100
#define IDC_TARGET_LABEL 1101
#define IDC_PROGRESS 1102
