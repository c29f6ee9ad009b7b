# Every target of ours builds with warnings as errors.
add_compile_options(-Wall -Wextra -Werror)
