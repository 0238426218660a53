// The translator program: hands its arguments to the run driver and returns its status
// unchanged as the exit status. The environment is not read here.
extern "C" int libstepmap_main(int argc, char **argv);

int main(int argc, char **argv) { return libstepmap_main(argc, argv); }
