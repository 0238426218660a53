// The import's stages as the benchmark times them. Each stage's time is its own: the time of a
// stage that runs inside another (a check inside the repair, the saving inside the building)
// counts to the inner stage only, so the stages add up to the whole run.
#pragma once

enum Stage {
    STAGE_OTHER,  // start-up, menus, definition file, the pair's frame
    STAGE_READ,   // the Part 21 file into a design, the header report
    STAGE_PASSES, // product structure, shapes to neutral records, product data
    STAGE_BUILD,  // CAD parts and kernel bodies from the neutral records
    STAGE_CHECK,  // body and geometry checks
    STAGE_REPAIR, // the staged repair of check faults
    STAGE_SAVE,   // writing part files
    STAGE_COUNT
};

extern const char *const stage_names[STAGE_COUNT];

// Starts the clock in STAGE_OTHER.
void stage_clock_start(void);
// Seconds spent in each stage since the start.
void stage_clock_read(double seconds[STAGE_COUNT]);
