#include <sys/stat.h>
#include <vector>

#include <curl/curl.h>
