// The translator program: hands its arguments to the run driver and returns its status.
extern "C" int libstepmap_main(int argc, char** argv);

int main(int argc, char** argv) { return libstepmap_main(argc, argv); }
