// Drawing, view and dimension conversion for translators that bring drawings in through the
// neutral store: units of the part and of the drawing, drafting preferences of a record with
// the part's defaults as fallback, and drafting records moved from drawing coordinates into
// their view (translation, scaling, rotation, the view's bounds and layer).
#pragma once

#include "wfi.h"

extern "C" {

// ---- Units ----------------------------------------------------------------------------------
int initializeDrawingConvUtils(WFI_ENTITY *drawing); // 0 or a store status
void setPartType(int units_code);                    // part type = code - 1
void setDrawingType(int units_code);                 // drawing type = 2 - code
int getPartType(void);
int getDrawingType(void);
double adjustForUnitsDifference(double length);
int getConversion(WFI_ENTITY *entity); // 0 to 3

// ---- Preferences of a drafting record, the part's defaults as fallback ---------------------
void resetModParmObj(void);
int retrieveModParmI(WFI_ENTITY *record, int number, int *value);
int retrieveModParmR(WFI_ENTITY *record, int number, double *value);
int retrieveDispParmI(WFI_ENTITY *record, int number, int *value);
int retrieveDispParmR(WFI_ENTITY *record, int number, double *value);
const char *retrieveModParmS(WFI_ENTITY *record, int kind);
int setModParmR(WFI_ENTITY *record, int number, double value);
int PUT_MOD_PARM_R(WFI_ENTITY *record, int number, double value);

// ---- Views and drafting records --------------------------------------------------------------
int GetViewDrawingLocation(WFI_ENTITY *view, double point[3]);
int cvu_find_drawing(WFI_ENTITY *view, WFI_ENTITY **drawing);
int Dim_with_Multi_View_Assoc(WFI_ENTITY *record);
int Vec_Trans_Dim(WFI_ENTITY *record, const double vector[3]);
int Scale_Dim(WFI_ENTITY *record, double factor);
// Box {x high, x low, y high, y low, z, z}.
int Calc_Dim_Box(WFI_ENTITY *record, double box[6]);
int Create_Matrix(const double matrix[9], int part, WFI_ENTITY **slot);
int Move_Dim_to_View(WFI_ENTITY *record);
int Adjust_View_Bounds(WFI_ENTITY *view);
int adjustDraftingAids(void);

} // extern "C"
